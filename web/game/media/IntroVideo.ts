// MediaPlayer1 in the page: plays the intro in a <video> from the moment it is opened, as the
// desktop's IntroVideoPlayer does. Its end is reported once per opened file: when the file has
// played to its end, or when it cannot be played at all (missing, damaged, refused), so that the
// intro always ends; a video that stalls or plays on far past its length ends with one warning, as
// if it had played to its end. After stop or release nothing more is reported for that file, and
// the element lets go of it.

import type { IntroWatchdog } from '../../brindova-web';
import type { MediaRules } from '../MediaHost';

export interface IntroVideoOptions {
  /** The URL the element plays for a bare file name. */
  urlOf: (fileName: string) => string;
  console: Pick<Console, 'warn'>;
  /** The level of the video's sound and its watchdog (the module's), read as each file is opened. */
  rules: () => MediaRules;
}

type Phase = 'idle' | 'playing' | 'failing';

type FrameCallbackVideo = HTMLVideoElement & {
  requestVideoFrameCallback?: (callback: () => void) => number;
  cancelVideoFrameCallback?: (handle: number) => void;
};

export class IntroVideo {
  readonly element: HTMLVideoElement;
  private phase: Phase = 'idle';
  private fileName = '';
  private playCount = 1;
  private passesDone = 0;
  /** Counts the files opened, so that a failure reported late is not taken for a newer file's. */
  private opening = 0;
  private endHandler: (() => void) | null = null;
  private readonly underWayHandlers: (() => void)[] = [];
  /** Whether the file opened last has been reported under way. */
  private reportedUnderWay = false;
  /** The module's, made at the first open and started again for each file. */
  private watchdog: IntroWatchdog | null = null;
  private watchTimer: ReturnType<typeof setInterval> | null = null;
  private frameCallback: number | null = null;
  private lastPosition = -1;
  // The watchdog's clock stands still while the page is hidden: a browser may hold a hidden
  // page's video, and a player who looks away has not seen it stall.
  private hiddenSince: number | null = null;
  private hiddenTotal = 0;

  constructor(private readonly options: IntroVideoOptions) {
    const video = document.createElement('video');
    video.playsInline = true;
    video.preload = 'auto';
    video.controls = false;
    video.disablePictureInPicture = true;
    video.disableRemotePlayback = true;
    video.tabIndex = -1;
    video.setAttribute('aria-hidden', 'true');
    // Each frame stretched over the element, as the desktop's surface does; the mouse goes through.
    video.style.objectFit = 'fill';
    video.style.pointerEvents = 'none';
    video.style.background = 'black';
    video.addEventListener('playing', () => this.underWay());
    video.addEventListener('ended', () => this.ended());
    video.addEventListener('error', () => {
      if (video.error && this.phase === 'playing')
        this.cannotPlay(video.error.message || `media error ${video.error.code}`);
    });
    document.addEventListener('visibilitychange', () => {
      if (document.hidden)
        this.hiddenSince = performance.now();
      else if (this.hiddenSince !== null) {
        this.hiddenTotal += performance.now() - this.hiddenSince;
        this.hiddenSince = null;
      }
    });
    this.element = video;
  }

  onEnd(handler: () => void): void {
    this.endHandler = handler;
  }

  /**
   * Calls `handler` once for each file opened, as soon as it is under way: playing (its first
   * frame is shown), or ended, stopped or failed before that.
   */
  whenUnderWay(handler: () => void): void {
    this.underWayHandlers.push(handler);
  }

  openAndPlay(fileName: string): void {
    this.opening += 1;
    this.reportedUnderWay = false;
    const opening = this.opening;
    this.fileName = fileName;
    this.phase = 'playing';
    this.passesDone = 0;
    const video = this.element;
    video.loop = this.playCount === 0;
    video.muted = false;
    let url: string;
    let rules: MediaRules;
    let watchdog: IntroWatchdog;
    try {
      rules = this.options.rules();
      video.volume = rules.levels.playerGain;
      watchdog = this.watchdog ?? (this.watchdog = rules.newIntroWatchdog());
      url = this.options.urlOf(fileName);
    } catch (error) {
      this.cannotPlay(error instanceof Error ? error.message : String(error));
      return;
    }
    video.src = url;
    watchdog.start(this.now());
    this.lastPosition = -1;
    this.stopWatching();
    this.watchTimer = setInterval(() => this.watch(), Math.min(500, Math.max(10, rules.levels.introStallLimitMs / 8)));
    this.watchFrames();
    this.startPlaying(opening);
  }

  stop(): void {
    this.phase = 'idle';
    this.stopWatching();
    this.letGo();
    this.underWay();
  }

  release(): void {
    this.stop();
    this.fileName = '';
  }

  /** How many times the file is played in all, 0 for without end. */
  setPlayCount(count: number): void {
    this.playCount = Math.max(0, Math.trunc(count));
    this.element.loop = this.playCount === 0;
  }

  // Browsers refuse a sounding video that no gesture has allowed: it then plays without its sound.
  private startPlaying(opening: number): void {
    const video = this.element;
    video.play().catch((error: unknown) => {
      if (opening !== this.opening || this.phase !== 'playing')
        return;
      if (error instanceof DOMException && error.name === 'NotAllowedError' && !video.muted) {
        video.muted = true;
        this.startPlaying(opening);
      } else if (error instanceof DOMException && error.name === 'AbortError') {
        // A newer load took its place; that one reports for itself.
      } else if (!video.error) {
        this.cannotPlay(error instanceof Error ? error.message || error.name : String(error));
      }
    });
  }

  private ended(): void {
    if (this.phase !== 'playing')
      return;
    this.passesDone += 1;
    if (this.playCount > 1 && this.passesDone < this.playCount) {
      this.element.currentTime = 0;
      this.startPlaying(this.opening);
      return;
    }
    this.deliverEnd();
  }

  private cannotPlay(reason: string): void {
    if (this.phase !== 'playing')
      return;
    this.phase = 'failing';
    this.stopWatching();
    this.underWay();
    this.options.console.warn(`brindova: the video "${this.fileName}" cannot be played (${reason}): it ends at once`);
    // Reported from the event loop, never from inside the call that opened the file: the handler
    // that opened it must have returned before the end is handled.
    const opening = this.opening;
    setTimeout(() => {
      if (opening === this.opening && this.phase === 'failing')
        this.deliverEnd();
    }, 0);
  }

  private deliverEnd(): void {
    this.phase = 'idle';
    this.stopWatching();
    this.underWay();
    this.endHandler?.();
  }

  private underWay(): void {
    if (this.reportedUnderWay || this.opening === 0)
      return;
    this.reportedUnderWay = true;
    for (const handler of this.underWayHandlers) handler();
  }

  private letGo(): void {
    const video = this.element;
    video.pause();
    if (video.hasAttribute('src')) {
      video.removeAttribute('src');
      video.load();
    }
  }

  private now(): number {
    const hiddenNow = this.hiddenSince !== null ? performance.now() - this.hiddenSince : 0;
    return performance.now() - this.hiddenTotal - hiddenNow;
  }

  // A new frame is progress where the browser tells of frames; elsewhere a new position is.
  private watchFrames(): void {
    const video = this.element as FrameCallbackVideo;
    if (!video.requestVideoFrameCallback || this.frameCallback !== null || this.phase !== 'playing')
      return;
    this.frameCallback = video.requestVideoFrameCallback(() => {
      this.frameCallback = null;
      if (this.phase === 'playing')
        this.watchdog?.progressed(this.now());
      this.watchFrames();
    });
  }

  private stopWatching(): void {
    if (this.watchTimer !== null)
      clearInterval(this.watchTimer);
    this.watchTimer = null;
    const video = this.element as FrameCallbackVideo;
    if (this.frameCallback !== null && video.cancelVideoFrameCallback)
      video.cancelVideoFrameCallback(this.frameCallback);
    this.frameCallback = null;
  }

  private watch(): void {
    const watchdog = this.watchdog;
    if (this.phase !== 'playing' || watchdog === null) {
      this.stopWatching();
      return;
    }
    const video = this.element as FrameCallbackVideo;
    const position = video.currentTime;
    if (document.hidden || (!video.requestVideoFrameCallback && position !== this.lastPosition))
      watchdog.progressed(this.now());
    this.lastPosition = position;
    watchdog.setLength(video.duration * 1000, this.playCount);
    const fault = watchdog.fault(this.now());
    if (fault === null)
      return;
    this.options.console.warn(`brindova: the video "${this.fileName}" stalls (${fault}): it ends here`);
    this.deliverEnd();
  }
}
