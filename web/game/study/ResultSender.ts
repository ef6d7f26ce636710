// Sends the pending results until the server acknowledges each one: at once, then again with
// exponential backoff (the server's Retry-After when it gives one), at once when the browser says
// the network is back, and on every later visit. The server takes a session's result once and
// answers a repeat with the first answer, so sending again is always safe.
import type { PendingResult, PendingResults } from './PendingResults';
import type { SessionClient, Submission } from './SessionClient';

export type Delivery =
  /** The first attempt failed: the result waits on the device. */
  | { kind: 'waiting' }
  | { kind: 'acknowledged'; verdict: string; code: string | null }
  | { kind: 'rejected' };

export interface Scheduler {
  setTimeout(run: () => void, milliseconds: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const firstRetryMs = 1000;
export const longestBackoffMs = 60_000;

/** The wait before attempt `attempt` (1 for the first retry): doubling from a second, up to a minute. */
export function backoffMs(attempt: number): number {
  return Math.min(firstRetryMs * 2 ** Math.max(0, attempt - 1), longestBackoffMs);
}

interface Sending {
  result: PendingResult;
  attempts: number;
  timer: unknown;
  inFlight: boolean;
}

export class ResultSender {
  private readonly sending = new Map<string, Sending>();
  private readonly listeners: ((result: PendingResult, delivery: Delivery) => void)[] = [];

  constructor(
    private readonly client: SessionClient,
    private readonly store: PendingResults,
    private readonly scheduler: Scheduler,
  ) {}

  /** Called for each result's outcome: waiting once, then acknowledged or rejected. */
  onDelivery(listener: (result: PendingResult, delivery: Delivery) => void): void {
    this.listeners.push(listener);
  }

  /** Keeps a game's result on the device first, then sends it. */
  async add(result: PendingResult): Promise<void> {
    await this.store.put(result);
    this.start(result);
  }

  /** Sends what an earlier visit left unacknowledged. */
  async resume(): Promise<PendingResult[]> {
    const pending = await this.store.all();
    for (const result of pending) this.start(result);
    return pending;
  }

  /** The network is back: every waiting result is tried now rather than at its backoff's end. */
  retryNow(): void {
    for (const sending of this.sending.values()) {
      if (sending.inFlight) continue;
      this.scheduler.clearTimeout(sending.timer);
      void this.attempt(sending);
    }
  }

  get waiting(): number {
    return this.sending.size;
  }

  private start(result: PendingResult): void {
    if (this.sending.has(result.session)) return;
    const sending: Sending = { result, attempts: 0, timer: undefined, inFlight: false };
    this.sending.set(result.session, sending);
    void this.attempt(sending);
  }

  private async attempt(sending: Sending): Promise<void> {
    sending.inFlight = true;
    sending.timer = undefined;
    let answer: Submission;
    try {
      answer = await this.client.submit(sending.result.body);
    } catch {
      answer = { kind: 'retry', afterMs: null };
    }
    sending.inFlight = false;
    ++sending.attempts;
    if (answer.kind === 'retry') {
      if (sending.attempts === 1) this.tell(sending.result, { kind: 'waiting' });
      const wait = answer.afterMs ?? backoffMs(sending.attempts);
      sending.timer = this.scheduler.setTimeout(() => void this.attempt(sending), wait);
      return;
    }
    this.sending.delete(sending.result.session);
    await this.store.remove(sending.result.session);
    this.tell(sending.result, answer.kind === 'acknowledged'
      ? { kind: 'acknowledged', verdict: answer.verdict, code: answer.code }
      : { kind: 'rejected' });
  }

  private tell(result: PendingResult, delivery: Delivery): void {
    for (const listener of this.listeners) listener(result, delivery);
  }
}
