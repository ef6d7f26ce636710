// The game's page at a study link: the start screen confirms; the start opens a session, whose
// seed the game plays on and whose log the binding keeps; at game over the log is kept on the
// device and sent, the page's own code shown at once and the server's signed one in its place
// once it comes. The static page never makes one of these, and plays as ever.
import type { GameObserver } from '../GamePage';
import { type CheckpointSource, ClockReporter } from './ClockReporter';
import { DevicePendingResults, type PendingResult, type PendingResults } from './PendingResults';
import { ResultSender, type Delivery, type Scheduler } from './ResultSender';
import { type Fetch, SessionClient } from './SessionClient';
import { type StudyLink, studyLinkAt } from './StudyLink';
import { StudyPanel } from './StudyPanel';
import { studyTexts } from './StudyTexts';
import { pageMain } from '../PageMain';

/** What the study needs of the game on the page. */
export interface StudyGame extends CheckpointSource {
  readonly window: { readonly resultBox: HTMLInputElement; setText(text: string): void };
  /** The game's log as JSON (a game made with the session's seed keeps one). */
  logJson(): string;
}

export interface OpenedSession {
  session: string;
  /** The seed the binding takes: 16 hex digits. */
  seedHex: string;
  completionUrl: string | null;
}

export interface StudyModeOptions {
  fetch: Fetch;
  store: PendingResults;
  scheduler: Scheduler;
}

export class StudyMode {
  readonly panel: StudyPanel;
  private readonly client: SessionClient;
  private readonly sender: ResultSender;
  private readonly reporter: ClockReporter;
  private opened: OpenedSession | null = null;
  private game: StudyGame | null = null;
  private sent = false;

  /** The study mode of a page opened at a study link; null at any other address. */
  static at(window: Window): StudyMode | null {
    const link = studyLinkAt(window.location);
    if (link === null) return null;
    return new StudyMode(window.document, link, {
      fetch: (input, init) => window.fetch(input, init),
      store: new DevicePendingResults(window.indexedDB ?? undefined),
      scheduler: { setTimeout: (run, ms) => window.setTimeout(run, ms), clearTimeout: (handle) => window.clearTimeout(handle as number) },
    });
  }

  constructor(private readonly document: Document, readonly link: StudyLink, options: StudyModeOptions) {
    this.client = new SessionClient(options.fetch);
    this.sender = new ResultSender(this.client, options.store, options.scheduler);
    this.reporter = new ClockReporter(this.client, options.scheduler);
    this.panel = new StudyPanel(document);
    this.sender.onDelivery((result, delivery) => this.delivered(result, delivery));
    document.defaultView?.addEventListener('online', () => this.sender.retryNow());
  }

  /**
   * Adds the study's line to the start screen, and sends what earlier visits left unsent; an
   * earlier game's at this link is shown on the panel until its outcome is known.
   */
  async confirmOn(startScreen: HTMLElement): Promise<void> {
    const line = this.document.createElement('p');
    line.className = 'study-confirmation';
    line.textContent = studyTexts.confirmation;
    const prompt = startScreen.querySelector('.start-prompt');
    if (prompt !== null) prompt.before(line);
    else startScreen.append(line);
    const earlier = await this.sender.resume();
    const mine = earlier.filter((result) => result.link === this.link.token).at(-1);
    if (mine !== undefined && !this.sent) {
      this.panel.say(studyTexts.earlier + ' ' + studyTexts.sending);
      this.panel.showCode(mine.unsignedCode);
      this.panel.showCompletion(mine.completionUrl);
    }
  }

  /** Opens the game's session at the start; null when refused, with the reason shown through `say`. */
  async openSession(say: (message: string) => void): Promise<OpenedSession | null> {
    const waiting = this.document.createElement('p');
    waiting.className = 'page-message';
    waiting.textContent = studyTexts.opening;
    pageMain(this.document).append(waiting);
    const opening = await this.client.open(this.link);
    waiting.remove();
    switch (opening.kind) {
      case 'opened':
        // An earlier game's panel would lie over this game's window; its result is still sent.
        this.panel.clear();
        this.opened = { session: opening.session, seedHex: opening.seedHex, completionUrl: opening.completionUrl };
        return this.opened;
      case 'refused':
        say(opening.message);
        return null;
      case 'unreachable':
        say(studyTexts.unreachable);
        return null;
      case 'fault':
        say(studyTexts.serverFault);
        return null;
    }
  }

  /** What the study watches of the game: the result box shown is the game's end. */
  get observer(): GameObserver {
    return {
      operation: (name, args) => {
        // Seen before the window carries it out: the result goes once the event is over.
        if (name === 'setVisible' && args[0] === 'Text1' && args[1] === true) queueMicrotask(() => void this.gameOver());
      },
    };
  }

  /** The game played on the opened session's seed; its log's clock is reported while it runs. */
  follow(game: StudyGame): void {
    this.game = game;
    if (this.opened !== null) this.reporter.start(this.opened.session, game);
  }

  private async gameOver(): Promise<void> {
    const game = this.game;
    const opened = this.opened;
    if (this.sent || game === null || opened === null) return;
    this.sent = true;
    this.reporter.stop();
    const unsignedCode = game.window.resultBox.value;
    const body = '{"session":' + JSON.stringify(opened.session) + ',"offsetMinutes":' + -new Date().getTimezoneOffset()
      + ',"log":' + game.logJson() + '}';
    this.panel.say(studyTexts.sending);
    this.panel.showCompletion(opened.completionUrl);
    await this.sender.add({
      session: opened.session, link: this.link.token, body, unsignedCode, completionUrl: opened.completionUrl, savedAt: Date.now(),
    });
  }

  private delivered(result: PendingResult, delivery: Delivery): void {
    const thisGame = this.opened?.session === result.session && this.game !== null;
    const shownEarlier = !thisGame && this.panel.shownCode === result.unsignedCode && result.link === this.link.token;
    if (!thisGame && !shownEarlier) return;
    const prefix = thisGame ? '' : studyTexts.earlier + ' ';
    if (delivery.kind === 'waiting') {
      this.panel.say(prefix + studyTexts.waiting);
      return;
    }
    if (delivery.kind === 'rejected') {
      this.panel.say(prefix + studyTexts.lost);
      return;
    }
    if (delivery.code === null) {
      this.panel.say(prefix + studyTexts.refused);
      return;
    }
    this.panel.say(prefix + studyTexts.verified);
    if (thisGame) this.showSignedCode(this.game!, delivery.code);
    else this.panel.showCode(delivery.code);
  }

  // The server's code takes the page's place in the result box, selected as the game left it
  // when the box has the focus, so that a copy takes the signed one.
  private showSignedCode(game: StudyGame, code: string): void {
    const box = game.window.resultBox;
    game.window.setText(code);
    if (box.ownerDocument.activeElement === box) box.setSelectionRange(0, code.length);
  }
}
