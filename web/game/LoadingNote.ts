// What the player sees between the start and the intro's first frame: on a slow network that is
// seconds, which would otherwise be black. The note says how much of what the first frame waits
// for has come: the module, when it had not come by the start, and the intro's video from its
// start (the browser starts playing once it expects the rest to come in time). It goes as soon as
// the intro is under way: its first frame shown, or skipped, ended or failed before.
import { pageTexts } from './PageTexts';

/** What the note watches of the page's players. */
export interface IntroProgress {
  readonly videoElement: HTMLElement;
  whenIntroUnderWay(handler: () => void): void;
}

export class LoadingNote {
  private readonly element: HTMLElement;
  private readonly video: HTMLVideoElement | null;
  private moduleHere = false;
  /** Whether the module was still on its way at the start: then it is half of what is waited for. */
  private waitsForModule = false;
  private shown = false;
  private done = false;
  private percent = -1;

  constructor(document: Document, players: IntroProgress) {
    this.element = document.createElement('p');
    this.element.className = 'loading-note';
    this.element.setAttribute('role', 'status');
    const video = players.videoElement;
    this.video = video instanceof HTMLVideoElement ? video : null;
    for (const name of ['progress', 'loadedmetadata', 'durationchange', 'loadeddata'])
      this.video?.addEventListener(name, () => this.update());
    players.whenIntroUnderWay(() => this.remove());
  }

  /** The module has come. */
  moduleLoaded(): void {
    this.moduleHere = true;
    this.update();
  }

  /** Shows the note, from the player's start on (inside the gesture, before anything is awaited). */
  show(parent: HTMLElement): void {
    if (this.shown || this.done) return;
    this.shown = true;
    this.waitsForModule = !this.moduleHere;
    parent.append(this.element);
    this.update();
  }

  /** Takes the note away for good: the intro is under way, or the page shows a message instead. */
  remove(): void {
    this.done = true;
    this.element.remove();
  }

  private update(): void {
    if (!this.shown || this.done) return;
    const video = this.video === null ? 0 : startBuffered(this.video);
    const share = this.waitsForModule ? (this.moduleHere ? 0.5 : 0) + video / 2 : video;
    // Never back, and never 100 while the screen is still black.
    const percent = Math.max(this.percent, Math.min(99, Math.floor(share * 100)));
    if (percent === this.percent) return;
    this.percent = percent;
    this.element.textContent = pageTexts.loading(percent);
  }
}

/** The share of the video, from its start, that the browser holds. */
function startBuffered(video: HTMLVideoElement): number {
  const duration = video.duration;
  const ranges = video.buffered;
  if (!Number.isFinite(duration) || duration <= 0) return 0;
  let end = 0;
  for (let index = 0; index < ranges.length; ++index) if (ranges.start(index) <= end + 0.1) end = Math.max(end, ranges.end(index));
  return Math.min(1, end / duration);
}
