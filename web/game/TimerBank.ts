// The window's interval timers (their names are the module's), on deadlines of the page's clock, with the desktop timer
// bank's rules. A timer set to T ms at time s ticks at s + T, s + 2T, ... for as long as it runs,
// however late the page gets to them: every tick that fell due is delivered, one per turn of the
// event loop and in time order (ticks due together in the order their timers were started), so
// that 90 ticks of a 1000 ms timer span 90 s also when the browser runs its timers late. A timer
// started inside a handler ticks only after that handler has returned.
//
// A hidden tab: browsers run a hidden page's timers rarely (once a second or less), and the game
// goes on in wall-clock time as the desktop game goes on when its window is minimised. Nothing is
// lost: each wake-up delivers the ticks that fell due meanwhile, one per turn and in order, and
// when the tab is shown again catchUp() delivers the rest at once. No answer can be lost either:
// a hidden page takes no clicks or keys.
import type { TimerName } from '../brindova-web';

/** The timers the game has, and the longest interval one takes: the module's (its vocabulary()). */
export interface TimerNames {
  timers: readonly TimerName[];
  maxTimerInterval: number;
}

/** What the bank needs of the page: its clock, and a wake-up at a moment of that clock. */
export interface TimerHost {
  /** Milliseconds on a steady clock (performance.now() in the page). */
  now(): number;
  /** Calls `wake` once, in a turn of its own, no earlier than `time` (it may be past); a new call replaces the last. */
  wakeAt(time: number, wake: () => void): void;
  /** Forgets the pending wake-up. */
  cancel(): void;
}

interface Schedule {
  interval: number;
  due: number;
  startOrder: number;
}

export class TimerBank {
  private readonly schedules = new Map<TimerName, Schedule>();
  private starts = 0;
  private delivering = false;
  private onTick: (timer: TimerName, due: number) => void = () => {};

  constructor(private readonly host: TimerHost, private readonly names: TimerNames) {
    for (const name of names.timers) this.schedules.set(name, { interval: 0, due: 0, startOrder: 0 });
  }

  /** `due` is the time the tick fell due on the host's clock. */
  setTickHandler(handler: (timer: TimerName, due: number) => void): void {
    this.onTick = handler;
  }

  /** A positive interval (re)starts the timer, its first tick one interval later; 0 stops it. */
  setInterval(timer: TimerName, milliseconds: number): void {
    const schedule = this.schedules.get(timer);
    if (schedule === undefined) throw new RangeError('there is no timer ' + timer);
    if (!Number.isInteger(milliseconds) || milliseconds < 0 || milliseconds > this.names.maxTimerInterval)
      throw new RangeError('invalid interval ' + milliseconds + ' ms for ' + timer);
    schedule.interval = milliseconds;
    if (milliseconds > 0) {
      schedule.due = this.host.now() + milliseconds;
      schedule.startOrder = ++this.starts;
    }
    this.wakeForNextTick();
  }

  interval(timer: TimerName): number {
    return this.schedules.get(timer)?.interval ?? 0;
  }

  stopAll(): void {
    for (const name of this.names.timers) this.setInterval(name, 0);
  }

  /** The time the next tick is due, if a timer runs. */
  nextDueTime(): number | undefined {
    const next = this.nextDue();
    return next === undefined ? undefined : this.schedules.get(next)!.due;
  }

  /** Delivers what fell due without waiting for the host's wake-up (the tab was shown again). */
  catchUp(): void {
    this.wakeForNextTick();
  }

  private nextDue(): TimerName | undefined {
    let first: TimerName | undefined;
    let best: Schedule | undefined;
    for (const [name, candidate] of this.schedules) {
      if (candidate.interval <= 0) continue;
      if (best !== undefined && (candidate.due > best.due || (candidate.due === best.due && candidate.startOrder > best.startOrder)))
        continue;
      first = name;
      best = candidate;
    }
    return first;
  }

  // One tick per wake-up: between two overdue ticks the page's event loop runs, so the window
  // repaints and takes its clicks in between, and no tick is handled inside another handler.
  private deliverDueTick(): void {
    if (this.delivering) return;
    const timer = this.nextDue();
    if (timer === undefined) return;
    const schedule = this.schedules.get(timer)!;
    if (schedule.due > this.host.now()) {
      this.wakeForNextTick();
      return;
    }
    // The next tick is booked from the due time, not from now, so late ticks do not shift the
    // ones after them; and before the handler runs, so that a handler that sets the interval
    // again (or to 0) has the last word.
    const due = schedule.due;
    schedule.due += schedule.interval;
    this.delivering = true;
    try {
      this.onTick(timer, due);
    } finally {
      this.delivering = false;
      this.wakeForNextTick();
    }
  }

  private wakeForNextTick(): void {
    if (this.delivering) return;
    const timer = this.nextDue();
    if (timer === undefined) {
      this.host.cancel();
      return;
    }
    this.host.wakeAt(this.schedules.get(timer)!.due, () => this.deliverDueTick());
  }
}

/**
 * The page's own clock: performance.now(), a wake-up by setTimeout when the deadline lies ahead,
 * and by a message to itself when it is already past, which takes one turn of the event loop
 * without the clamping browsers put on chains of zero-delay timeouts.
 */
export class PageTimerHost implements TimerHost {
  private timeout: ReturnType<typeof setTimeout> | undefined;
  private readonly channel = new MessageChannel();
  private pending: (() => void) | undefined;
  private generation = 0;

  constructor() {
    this.channel.port1.onmessage = (message: MessageEvent<number>) => {
      if (message.data === this.generation) this.fire();
    };
  }

  now(): number {
    return performance.now();
  }

  wakeAt(time: number, wake: () => void): void {
    this.cancel();
    this.pending = wake;
    const wait = time - performance.now();
    if (wait <= 0) {
      this.channel.port2.postMessage(this.generation);
      return;
    }
    // setTimeout takes whole milliseconds and never fires early; rounding up costs under 1 ms.
    this.timeout = setTimeout(() => this.fire(), Math.ceil(wait));
  }

  cancel(): void {
    ++this.generation;
    this.pending = undefined;
    if (this.timeout !== undefined) clearTimeout(this.timeout);
    this.timeout = undefined;
  }

  /** Lets go of the page's message port: the host wakes nothing any more. */
  close(): void {
    this.cancel();
    this.channel.port1.close();
  }

  private fire(): void {
    const wake = this.pending;
    this.timeout = undefined;
    this.pending = undefined;
    ++this.generation;
    wake?.();
  }
}
