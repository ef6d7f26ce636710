// The game in the page: the core (in WebAssembly) on the page's window, timers, media players
// and clock. Every event enters the core through the binding's one deliver; a fault stops the
// game with the desktop's message.
import type { Brindova, ClockCheckpoint, ControlName, EventName, Game, GameHost, LabelName, PlayerName, TimerName } from '../brindova-web';
import { Clicks } from './Clicks';
import { showFault } from './FaultMessage';
import { KeyboardPlay } from './KeyboardPlay';
import { LegibleControls } from './LegibleControls';
import { mediaRulesOf, type MediaHost } from './MediaHost';
import { PageWindow } from './PageWindow';
import { ScreenFit } from './ScreenFit';
import { TimerBank, type TimerHost } from './TimerBank';

/** What a test or a measurement sees of the game: every event and every operation, in order. */
export interface GameObserver {
  event?(event: EventName, index: number): void;
  /** An operation the game asked of the window, the timers or the players, by its name in GameHost. */
  operation?(name: keyof GameHost, args: unknown[]): void;
  /** A tick handed to the game `lateness` ms after it fell due, at `due` on the page's clock. */
  tick?(timer: TimerName, lateness: number, due: number): void;
}

export interface GamePageOptions {
  brindova: Brindova;
  /** Where the window goes: the page's body, or a test's own element. */
  parent: HTMLElement;
  media: MediaHost;
  timerHost: TimerHost;
  secondsSinceMidnight: () => number;
  /** A fixed scale of the window; fitted to the viewport without one. */
  scale?: number;
  observer?: GameObserver;
  /** A study session's seed (16 hex digits): the game draws from it and keeps its log. */
  seed?: string;
}

export class GamePage {
  readonly window: PageWindow;
  readonly timers: TimerBank;
  readonly keyboard: KeyboardPlay;
  readonly fit: ScreenFit;
  private readonly game: Game;
  private halted = false;
  private started = false;

  constructor(private readonly options: GamePageOptions) {
    const { brindova, parent, media, timerHost, observer } = options;
    const document = parent.ownerDocument;
    const words = brindova.vocabulary();
    this.window = new PageWindow(document, brindova, media);
    // The stage holds the window to the viewport: the window's own box, wider than a phone's
    // screen before it is scaled, must not widen the page.
    const stage = document.createElement('div');
    stage.className = 'game-stage';
    stage.append(this.window.element);
    parent.append(stage);
    this.fit = new ScreenFit(this.window, options.scale, new LegibleControls(this.window, brindova.windowLayout(), words));
    this.timers = new TimerBank(timerHost, words);
    // A tick is the event the core's tickOf makes of it, as the desktop window hands it over.
    this.timers.setTickHandler((timer, due) => {
      observer?.tick?.(timer, timerHost.now() - due, due);
      const tick = brindova.tickEvent(timer);
      this.deliver(tick.event, tick.index);
    });
    media.useRules(mediaRulesOf(brindova));
    media.onEndOfStream(() => this.deliver('mediaPlayer1EndOfStream', 0));
    // A hidden tab's timers run late, and a frozen one's not at all: on its return, what fell due
    // meanwhile is delivered at once, one tick a turn, in order.
    const catchUp = () => {
      if (document.visibilityState === 'visible') this.timers.catchUp();
    };
    document.addEventListener('visibilitychange', catchUp);
    document.addEventListener('resume', catchUp);
    // A click counts only where a pointer could have made it: one with no pointer (a screen
    // reader's, a script's element.click()) on a control under a panel reaches nothing, as on the desktop.
    new Clicks(this.window.element, (target) => this.window.clickableAt(target), (control) => {
      const click = this.window.clickOf(control);
      if (click !== null && control instanceof HTMLElement && this.window.reachable(control)) this.click(click.control, click.index);
    });
    this.keyboard = new KeyboardPlay(brindova, this.window, (control, index) => this.click(control, index));

    const window = this.window;
    const timers = this.timers;
    const recorded = <Name extends keyof GameHost>(name: Name, act: GameHost[Name]): GameHost[Name] =>
      ((...args: unknown[]) => {
        observer?.operation?.(name, args);
        return (act as (...a: unknown[]) => unknown)(...args);
      }) as GameHost[Name];
    const host: GameHost = {
      setVisible: recorded('setVisible', (control: ControlName, shown: boolean) => window.setVisible(control, shown)),
      caption: (label: LabelName) => window.caption(label),
      setCaption: recorded('setCaption', (label: LabelName, text: string) => window.setCaption(label, text)),
      setText: recorded('setText', (text: string) => window.setText(text)),
      copyPicture: recorded('copyPicture', (box: number, array: number, element: number) => window.copyPicture(box, array, element)),
      setInterval: recorded('setInterval', (timer: TimerName, milliseconds: number) => timers.setInterval(timer, milliseconds)),
      openAndPlay: recorded('openAndPlay', (player: PlayerName, fileName: string) => media.openAndPlay(player, fileName)),
      stop: recorded('stop', (player: PlayerName) => media.stop(player)),
      setFileName: recorded('setFileName', (player: PlayerName, fileName: string) => media.setFileName(player, fileName)),
      setRepeatCount: recorded('setRepeatCount', (player: PlayerName, count: number) => media.setRepeatCount(player, count)),
      secondsSinceMidnight: () => options.secondsSinceMidnight(),
      // The log is kept on the clock the timers run on, so that its ticks fall when they were due.
      now: () => timerHost.now(),
    };
    this.game = brindova.createGame(host, options.seed === undefined ? undefined : { seed: options.seed });
  }

  /** The window is loaded: the intro starts, and the keys play from now on. */
  start(): void {
    if (this.started) return;
    this.started = true;
    this.keyboard.start();
    this.deliver('load', 0);
  }

  /** The game's log as JSON; only a game made with a seed keeps one. */
  logJson(): string {
    return this.game.logJson();
  }

  /** Where the game's log stands now (a game made with a seed keeps one). */
  clockCheckpoint(): ClockCheckpoint {
    return this.game.clockCheckpoint();
  }

  get isHalted(): boolean {
    return this.halted;
  }

  /** Hands one event to the game, unless a fault has stopped it. */
  deliver(event: EventName, index: number): void {
    if (this.halted || !this.started) return;
    this.options.observer?.event?.(event, index);
    try {
      this.game.deliver(event, index);
    } catch (error) {
      this.halt(error);
    }
  }

  // A click is the event the core's table of events names for the control, as on the desktop.
  private click(control: string, index: number): void {
    const event = this.options.brindova.clickEvent(control, index);
    if (event !== null) this.deliver(event.event, event.index);
  }

  // The game takes no further event; the player is told which fault stopped it.
  private halt(error: unknown): void {
    this.halted = true;
    this.keyboard.stop();
    this.timers.setTickHandler(() => {});
    this.timers.stopAll();
    const { brindova } = this.options;
    const texts = brindova.playerTexts();
    // A fault of the game comes with the player's text; the page's own errors are worded by the module too.
    const forPlayer = error instanceof Error && 'forPlayer' in error && typeof error.forPlayer === 'string' ? error.forPlayer : null;
    const fault = forPlayer ?? brindova.faultForPlayer(error instanceof Error ? error.message : String(error));
    showFault(this.window.element.ownerDocument, this.options.parent, texts.faultHeading, fault);
  }
}
