// Decides when an intro video that should have ended by itself is to be ended, by the desktop's
// rules (media/IntroWatchdog): when it has shown no new frame for the stall limit, or has played
// the overrun limit past its own length. Time is handed in, in milliseconds since any fixed moment.

export class IntroWatchdog {
  private started = 0;
  private lastProgress = 0;
  private length = 0;
  private plays = 1;

  constructor(private readonly stallLimitMs: number, private readonly overrunLimitMs: number) {}

  /** A video was opened at `now`; its length is not known yet. */
  start(now: number): void {
    this.started = now;
    this.lastProgress = now;
    this.length = 0;
    this.plays = 1;
  }

  /** The video showed a new frame, or otherwise moved on. */
  progressed(now: number): void {
    this.lastProgress = now;
  }

  /** The video's length once known (0 while unknown); `plays` in all, 0 for without end. */
  setLength(lengthMs: number, plays: number): void {
    this.length = Number.isFinite(lengthMs) && lengthMs > 0 ? lengthMs : 0;
    this.plays = plays;
  }

  /** Why the video is to be ended at `now`, or null while it is fine. */
  fault(now: number): string | null {
    const still = Math.round(now - this.lastProgress);
    if (still >= this.stallLimitMs)
      return `it has shown nothing new for ${still} ms`;
    if (this.length > 0 && this.plays > 0) {
      const playingTime = Math.round(this.length * this.plays);
      const past = Math.round(now - this.started - playingTime);
      if (past >= this.overrunLimitMs)
        return `it is still playing ${past} ms after the end of its ${playingTime} ms`;
    }
    return null;
  }
}
