// The page's timer host with a clock that only the test sets: it keeps the one pending wake-up
// and runs nothing by itself. How the clock moves on is each test's own.
import type { TimerHost } from '../../../web/game/TimerBank';

export class SetClockTimerHost implements TimerHost {
  time = 0;
  pending: { time: number; wake: () => void } | undefined;

  now(): number {
    return this.time;
  }

  wakeAt(time: number, wake: () => void): void {
    this.pending = { time, wake };
  }

  cancel(): void {
    this.pending = undefined;
  }
}

/** The page's clock, moved on only by the test: every wake-up that falls due runs in time order. */
export class VirtualTimerHost extends SetClockTimerHost {
  advance(milliseconds: number): void {
    const end = this.time + milliseconds;
    while (this.pending !== undefined && this.pending.time <= end) {
      const { time, wake } = this.pending;
      this.pending = undefined;
      this.time = Math.max(this.time, time);
      wake();
    }
    this.time = end;
  }

  nextWake(): number | undefined {
    return this.pending?.time;
  }
}
