// The types of brindova-web.js: the game core and the result coder in WebAssembly.

/** Every fault of the module, of the game or of the coder; its message says what went wrong. */
export class BrindovaError extends Error {
  name: 'BrindovaError';
  /** For a fault of the game (Game.deliver): the player's text, in Russian, as the desktop words it. */
  forPlayer?: string;
}

export interface LoadOptions {
  /** Where brindova-web.wasm is (a URL in a page, a path in node); default: beside brindova-web.js. */
  wasmUrl?: string;
  /** The module's bytes, fetched already. */
  wasmBinary?: ArrayBuffer | Uint8Array;
  /** The module compiled already (WebAssembly.compileStreaming); it is only instantiated. */
  wasmModule?: WebAssembly.Module;
}

/** Loads the module; rejects with a BrindovaError when the .wasm is missing or damaged. */
export function loadBrindova(options?: LoadOptions): Promise<Brindova>;

export interface Brindova {
  coder: ResultCoder;
  /**
   * A new game on the page's window, players and clock; signed codes when keyHex is given. Given a
   * session's seed (16 hex digits, as the results server hands it out), the game's random source
   * starts from it and the game keeps its log (Game.logJson); without one it plays as ever.
   */
  createGame(host: GameHost, options?: { keyHex?: string; seed?: string }): Game;
  /** The window as the page makes it before the load event: the game reads these captions back. */
  windowStartState(): WindowStartState;
  /** The one layout table both windows read. */
  windowLayout(): WindowLayout;
  /** The Russian names and descriptions for screen readers, and the fault message's heading. */
  playerTexts(): PlayerTexts;
  /** The players' level and the intro's limits, the desktop players' own. */
  mediaLevels(): MediaLevels;
  /** Every text a round's question can read (each kind, with every position it may ask about). */
  questionTexts(): string[];
  /** What a key does now, by what a click at each control's middle would reach. */
  keyResponse(key: KeyName, modified: boolean, repeated: boolean, reachable: Reachable): KeyResponse;
  /** The answer image the focus frame moves to from `focused` (0..15) on an arrow key. */
  movedFocus(focused: number, key: KeyName): number;
  /** The names the game goes by, and what the page may not hold a copy of. */
  vocabulary(): Vocabulary;
  /** The event a click on `control` (element `index` of Image1) makes, by the core's table; null for none. */
  clickEvent(control: string, index?: number): GameEvent | null;
  /** The event a tick of `timer` makes, by the core's tickOf; a BrindovaError for no timer. */
  tickEvent(timer: TimerName): GameEvent;
  /** What happened, as the headless game's trace shows it: "click Image1(5)", "tick Timer1(0)"; '' for no event. */
  eventText(event: EventName, index?: number): string;
  /**
   * What a key does now, with answer image `focused` in the frame: `reachable` tells whether a
   * click at the middle of a control (element `index` of Image1) would land on it.
   */
  keyAction(key: KeyName, modified: boolean, repeated: boolean, focused: number,
    reachable: (control: ControlName | 'Image1', index: number) => boolean): KeyAction;
  /** Where the keyboard focus goes as `control` is shown or hidden. */
  focusChange(control: ControlName, shown: boolean): FocusChange;
  /** The player's text for an error of the page's own side, as the desktop words an unforeseen one. */
  faultForPlayer(message: string): string;
  /** A watchdog with the desktop's rules and limits for the intro. */
  newIntroWatchdog(): IntroWatchdog;
}

export interface Vocabulary {
  /** The events, by the names of their handlers, in the core's order. */
  events: EventName[];
  controls: ControlName[];
  labels: LabelName[];
  timers: TimerName[];
  players: PlayerName[];
  /** The controls a player clicks. */
  clickable: Clickable[];
  /** The longest interval a timer takes, in ms. */
  maxTimerInterval: number;
  /** The frames of a figure's picture array: frame 0 all black .. the last at full brightness. */
  figureFrames: number;
  /** The files the sound players play, in the order a game first needs them. */
  sounds: string[];
  /** The answer image the focus frame rings each time the answer grid is shown. */
  firstFocused: number;
}

/** A control a player clicks; `elements` > 0 for an array (Image1(0..15)). */
export interface Clickable { control: string; elements: number }

/** An event by the name of its handler, and its index (the slot of Timer1, the answer image), else 0. */
export interface GameEvent { event: EventName; index: number }

export type KeyAction =
  | { action: 'pass' }
  | { action: 'take' }
  | { action: 'click'; control: string; index: number }
  | { action: 'moveFocus'; focused: number };

export type FocusChange = 'none' | 'leave' | 'keepInsidePanel' | 'offerResultCode' | 'firstImage' | 'takeIfReachable';

/** The intro's watchdog on the page's clock (ms since any fixed moment). */
export interface IntroWatchdog {
  start(now: number): void;
  progressed(now: number): void;
  /** The length the player reports (0 or NaN while unknown); `plays` in all, 0 for without end. */
  setLength(lengthMs: number, plays: number): void;
  /** The length the file's header states, 0 for none; the shorter of the two counts. */
  setStatedLength(lengthMs: number): void;
  /** Why the video is to be ended at `now`, or null while it is fine. */
  fault(now: number): string | null;
}

export interface MediaLevels {
  /** The level every player plays at, in hundredths of a decibel (-600: -6 dB). */
  playerVolumeCentibels: number;
  /** An intro that shows no new frame for this long has stalled, and ends. */
  introStallLimitMs: number;
  /** An intro still playing this long past its own length ends. */
  introOverrunLimitMs: number;
  /** The linear factor every sample is multiplied by, the level's. */
  playerGain: number;
}

export interface Rect { x: number; y: number; width: number; height: number }

export interface Place {
  name: ControlName | 'Frame2';
  /** 'Form1', or the panel the control lies in. */
  container: string;
  geometry: Rect;
  kind: 'panel' | 'button' | 'label' | 'textBox' | 'circle' | 'rectangle' | 'video';
  typeface: 'none' | 'arial' | 'msSansSerif' | 'dialog';
  fontPixels: number;
  bold: boolean;
  /** '#rrggbb': the text, or a shape's outline; null for the platform's own. */
  ink: string | null;
  /** '#rrggbb': the background, or a shape's inside; null for none. */
  fill: string | null;
  /** A fixed caption ("Вопрос", "SKIP"); '' for none. */
  caption: string;
}

export interface WindowLayout {
  clientArea: { width: number; height: number };
  background: string;
  dialogFontPixels: number;
  places: Place[];
  /** figure(0..5), in the window. */
  figureBoxes: Rect[];
  /** Image1(0..15), in Frame1. */
  answerImages: Rect[];
  /** The window's own controls from the lowest to the highest; 'figure' stands for the figure boxes. */
  stacking: string[];
  /** The keyboard's frame around an answer image, at the image's own size. */
  focusFrame: { gap: number; thickness: number; color: string };
}

export interface PlayerTexts {
  /** The window's description. */
  window: string;
  /** An empty name leaves the control its caption as its name. */
  controls: { control: ControlName; name: string; description: string }[];
  /** Image1(code)'s name: "синий круг". */
  figureNames: string[];
  answerImageDescription: string;
  /** The first line of the message of a fault that stops the game. */
  faultHeading: string;
}

export type KeyName = 'left' | 'right' | 'up' | 'down' | 'space' | 'enter' | 'escape' | 'tab' | 'other';
export interface Reachable { skip: boolean; question: boolean; focusedImage: boolean }
export type KeyResponse = 'pass' | 'take' | 'clickSkip' | 'clickQuestion' | 'clickFocusedImage' | 'moveFocus';

export interface WindowStartState {
  /** The controls shown at start; all others are hidden. */
  shown: ControlName[];
  captions: Record<LabelName, string>;
  /** The text of the result box. */
  text1: string;
}

// ---- The result coder ----

/** The result coder as the game uses it; codes are read by brindova-code and the collector's page. */
export interface ResultCoder {
  /** A code as the game makes it, dated `day` ('YYYY-MM-DD', UTC; default today); at most 1024 bytes of text. */
  makeCode(text: string, options?: { keyHex?: string; day?: string }): string;
  /** A new random key: 64 lowercase hex digits. */
  newKeyHex(): string;
  /** Throws a BrindovaError naming the fault (never quoting the key) unless keyHex is a key. */
  checkKey(keyHex: string): void;
}

// ---- The game ----

export type ControlName = 'Frame1' | 'Frame3' | 'Command1' | 'Label1' | 'Label2' | 'Label3' | 'Label4' | 'trueans'
  | 'Shape1' | 'Shape2' | 'Text1' | 'MediaPlayer1';
export type LabelName = 'Label1' | 'Label2' | 'Label3' | 'trueans';
export type TimerName = 'Timer1(0)' | 'Timer1(1)' | 'Timer1(2)' | 'Timer1(3)' | 'Timer1(4)' | 'Timer1(5)'
  | 'Timer2' | 'Timer3' | 'Timer4' | 'Timer5';
export type PlayerName = 'MediaPlayer1' | 'mp' | 'mp2';

/** What the game acts on, supplied by the page. An error thrown here ends the event and is thrown again by deliver. */
export interface GameHost {
  setVisible(control: ControlName, shown: boolean): void;
  caption(label: LabelName): string;
  setCaption(label: LabelName, text: string): void;
  /** The text of the result box Text1. */
  setText(text: string): void;
  /** Figure box `figureBox` takes element `element` (1..16) of picture array `pictureArray`. */
  copyPicture(figureBox: number, pictureArray: number, element: number): void;
  /** A positive interval (re)starts the timer, its first tick one interval later; 0 stops it. */
  setInterval(timer: TimerName, milliseconds: number): void;
  openAndPlay(player: PlayerName, fileName: string): void;
  stop(player: PlayerName): void;
  setFileName(player: PlayerName, fileName: string): void;
  /** 0 repeats without end. */
  setRepeatCount(player: PlayerName, count: number): void;
  secondsSinceMidnight(): number;
  /** Milliseconds on the clock the page's timers run on; the game's log is kept on it. Default: performance.now(). */
  now?(): number;
}

/** The events by the names of their handlers in the core's one table of events. */
export type EventName = 'load' | 'label4Click' | 'mediaPlayer1EndOfStream' | 'timer1Tick' | 'command1Click'
  | 'timer2Tick' | 'image1Click' | 'timer3Tick' | 'timer4Tick' | 'timer5Tick';

export interface ClockCheckpoint {
  ms: number;
  events: number;
  text: string;
}

export interface Game {
  /** Hands one event to the game; `index` is the slot of Timer1 (0..5) or the answer image (0..15), else 0. */
  deliver(event: EventName, index?: number): void;
  /**
   * The game's log so far, as JSON for the results server to replay: every event delivered with its
   * time, every time of day read, when the page was hidden, and the result. Only a game made with a seed keeps one.
   * The server refuses a log that arrives long after its game unless it shows the page hidden meanwhile: a page that
   * keeps the log to send later takes it again when it is hidden (or closed) after game over.
   */
  logJson(): string;
  /**
   * Where the log stands now, for the clock report a study's page sends during play: the log's clock (`ms`), the
   * events so far, and their text, which the report carries as its SHA-256 so that the log's history up to here
   * cannot be rewritten later. Only a game made with a seed keeps a log.
   */
  clockCheckpoint(): ClockCheckpoint;
  /** Frees the game; it takes no event afterwards. */
  dispose(): void;
}
