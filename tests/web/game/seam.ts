// The game's page with its test seam: the very page (window, timers, keys, clicks) on a virtual
// clock, a fixed time of day and media players that record what they are asked. It plays a trace
// script as brindova-trace does and writes the same trace lines for what the page carries out;
// the browser tests drive it by real input and move its clock. With `?clock=real` it runs on the
// page's own clock (performance.now() and the browser's timers) instead, as the shipped page does,
// and records when each tick fell due and when it was delivered.
import type { Brindova, GameHost, LoadOptions, PlayerName, TimerName } from '../../../web/brindova-web';
import { GamePage } from '../../../web/game/GamePage';
import type { MediaHost } from '../../../web/game/MediaHost';
import { PageTimerHost } from '../../../web/game/TimerBank';
import { VirtualTimerHost } from './SetClockTimerHost';
import { pageMain } from '../../../web/game/PageMain';

declare global {
  interface Window {
    loadBrindova?: (options?: LoadOptions) => Promise<Brindova>;
    brindovaSeam?: Seam;
  }
}

/** Players that play nothing and remember what they hold, as the headless game's do. */
class RecordingMediaHost implements MediaHost {
  readonly videoElement: HTMLElement;
  readonly players = new Map<PlayerName, { fileName: string; playing: boolean; repeat: number }>();
  private handlers: (() => void)[] = [];
  unlocked = false;

  constructor(document: Document, players: readonly PlayerName[]) {
    this.videoElement = document.createElement('div');
    for (const name of players) this.players.set(name, { fileName: '', playing: false, repeat: 1 });
  }

  openAndPlay(player: PlayerName, fileName: string): void {
    Object.assign(this.players.get(player)!, { fileName, playing: true });
  }

  stop(player: PlayerName): void {
    this.players.get(player)!.playing = false;
  }

  setFileName(player: PlayerName, fileName: string): void {
    Object.assign(this.players.get(player)!, { fileName, playing: fileName !== '' });
  }

  setRepeatCount(player: PlayerName, count: number): void {
    this.players.get(player)!.repeat = count;
  }

  onEndOfStream(handler: () => void): void {
    this.handlers.push(handler);
  }

  unlockFromGesture(): void {
    this.unlocked = true;
  }

  useRules(): void {}

  canEnd(): boolean {
    const intro = this.players.get('MediaPlayer1')!;
    return intro.playing && intro.fileName !== '';
  }

  end(): void {
    this.players.get('MediaPlayer1')!.playing = false;
    for (const handler of this.handlers) handler();
  }
}

// An operation as the headless game's trace writes it.
function operationText(name: keyof GameHost, args: unknown[]): string {
  const json = (value: unknown) => JSON.stringify(value);
  switch (name) {
    case 'setVisible': return (args[1] ? 'show ' : 'hide ') + args[0];
    case 'setCaption': return `caption ${args[0]} ${json(args[1])}`;
    case 'setText': return `text Text1 ${json(args[0])}`;
    case 'copyPicture': return `picture figure(${args[0]}) Picture${args[1]}(${args[2]})`;
    case 'setInterval': return `interval ${args[0]} ${args[1]}`;
    case 'openAndPlay': return `play ${args[0]} ${json(args[1])}`;
    case 'stop': return `stop ${args[0]}`;
    case 'setFileName': return `filename ${args[0]} ${json(args[1])}`;
    case 'setRepeatCount': return `repeat ${args[0]} ${args[1]}`;
    default: return name;
  }
}

/** A tick as the page delivered it: its timer, when it fell due, when it was handed over, and
 * the index of its event's line in the trace. */
export interface DeliveredTick {
  timer: TimerName;
  due: number;
  at: number;
  line: number;
}

export class Seam {
  readonly clock: VirtualTimerHost | PageTimerHost;
  readonly ticks: DeliveredTick[] = [];
  readonly media: RecordingMediaHost;
  readonly page: GamePage;
  readonly trace: string[] = [];
  /** The controls the game has asked to be shown, from the start state on. */
  readonly shown = new Set<string>();
  readonly captions = new Map<string, string>();
  text1 = '';
  private timeOfDay = { seconds: 36000, setAt: 0 };
  private loaded = false;

  constructor(readonly brindova: Brindova, scale: number | undefined, realClock = false) {
    this.clock = realClock ? new PageTimerHost() : new VirtualTimerHost();
    this.media = new RecordingMediaHost(document, brindova.vocabulary().players);
    const start = brindova.windowStartState();
    for (const name of start.shown) this.shown.add(name);
    for (const [label, caption] of Object.entries(start.captions)) this.captions.set(label, caption);
    this.page = new GamePage({
      brindova,
      parent: pageMain(document),
      media: this.media,
      timerHost: this.clock,
      secondsSinceMidnight: () => (this.timeOfDay.seconds + (this.clock.now() - this.timeOfDay.setAt) / 1000) % 86400,
      scale,
      observer: {
        tick: (timer, lateness, due) => this.ticks.push({ timer, due, at: due + lateness, line: this.trace.length }),
        event: (event, index) => this.trace.push(`${this.clock.now()} event ${brindova.eventText(event, index)}`),
        operation: (name, args) => {
          this.trace.push(`${this.clock.now()} ${operationText(name, args)}`);
          if (name === 'setVisible') {
            if (args[1]) this.shown.add(String(args[0]));
            else this.shown.delete(String(args[0]));
          }
          if (name === 'setCaption') this.captions.set(String(args[0]), String(args[1]));
          if (name === 'setText') this.text1 = String(args[0]);
        },
      },
    });
  }

  start(): void {
    this.loaded = true;
    this.page.start();
  }

  advance(milliseconds: number): void {
    if (!(this.clock instanceof VirtualTimerHost)) throw new Error('the page runs on its real clock');
    this.clock.advance(milliseconds);
  }

  /** A real pointer's press and release at the middle of a control, if a click there reaches it. */
  clickAt(element: HTMLElement): boolean {
    if (!this.loaded || !this.page.window.reachable(element)) return false;
    const box = element.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    const target = document.elementFromPoint(x, y)!;
    const init = { clientX: x, clientY: y, button: 0, buttons: 1, isPrimary: true, pointerId: 1, pointerType: 'mouse', bubbles: true, cancelable: true };
    target.dispatchEvent(new PointerEvent('pointerdown', init));
    target.dispatchEvent(new PointerEvent('pointerup', { ...init, buttons: 0 }));
    return true;
  }

  /** Plays one line of a trace script; false for a line this seam does not take. */
  command(line: string): boolean {
    const words = line.trim().split(/\s+/);
    const ignored = (text: string) => this.trace.push(`${this.clock.now()} ignored ${text}`);
    const window = this.page.window;
    switch (words[0]) {
      case 'load':
        if (this.loaded) ignored('load');
        else this.start();
        return true;
      case 'click': {
        const name = words[1];
        const text = words.slice(1).join(' ');
        const element = window.clickTarget(name, Number(words[2] ?? 0));
        if (!this.clickAt(element)) ignored('click ' + text);
        return true;
      }
      case 'end':
        if (this.loaded && this.media.canEnd()) this.media.end();
        else ignored('end MediaPlayer1');
        return true;
      case 'wait':
        this.advance(Number(words[1]));
        return true;
      case 'clock':
        this.timeOfDay = { seconds: Number(words[1]), setAt: this.clock.now() };
        return true;
      case 'state':
        return true;
      default:
        return false;
    }
  }

  /** Plays a whole script; the trace lines of what the page did. */
  play(script: string): string[] {
    for (const line of script.split('\n')) {
      const text = line.trim();
      if (text === '' || text.startsWith('#')) continue;
      if (!this.command(text)) throw new Error('the seam does not take the line ' + text);
    }
    return this.trace;
  }

  /** The controls shown in the page: each control of the table that is drawn. */
  shownInPage(): string[] {
    const names: string[] = [];
    for (const place of this.brindova.windowLayout().places) {
      const element = this.page.window.control(place.name);
      if (!element.hidden) names.push(place.name);
    }
    return names;
  }
}

async function main(): Promise<void> {
  const parameters = new URLSearchParams(location.search);
  const scale = parameters.has('scale') ? Number(parameters.get('scale')) : undefined;
  const brindova = await window.loadBrindova!({ wasmUrl: 'brindova-web.wasm' });
  window.brindovaSeam = new Seam(brindova, scale, parameters.get('clock') === 'real');
  document.body.dataset.ready = 'yes';
}

void main();
