// The clock reports a study's page makes while its game runs: every few seconds, where the game's
// log stands (its clock, its events so far and their SHA-256), so that the server can hold the
// log's times against its own clock when the log comes, and the log's history up to each report
// cannot be rewritten. A late log whose reports reach near its end is excused: its game ran in
// real time. Nothing here touches the game: a report is made between events, hashed off the main
// thread by Web Crypto, sent without waiting, and a report that fails is simply gone.
import type { ClockCheckpoint } from '../../brindova-web';
import type { Scheduler } from './ResultSender';
import type { Reporting, SessionClient } from './SessionClient';

/** What the reporter reads of the game. */
export interface CheckpointSource {
  clockCheckpoint(): ClockCheckpoint;
}

/** The SHA-256 of a text as 64 hex digits; null where the page has no Web Crypto (a page not served over HTTPS or from localhost). */
export type Digest = (text: string) => Promise<string | null>;

export const reportEveryMs = 5_000;

export async function sha256Hex(text: string): Promise<string | null> {
  const subtle = globalThis.crypto?.subtle;
  if (subtle === undefined) return null;
  const digest = new Uint8Array(await subtle.digest('SHA-256', new TextEncoder().encode(text)));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

export class ClockReporter {
  private handle: unknown = null;
  private number = 0;
  private sending = false;

  constructor(
    private readonly client: Pick<SessionClient, 'report'>,
    private readonly scheduler: Scheduler,
    private readonly digest: Digest = sha256Hex,
  ) {}

  /** Reports the game's log of `session` every few seconds until stop(). */
  start(session: string, game: CheckpointSource): void {
    this.stop();
    const tick = () => {
      this.handle = this.scheduler.setTimeout(tick, reportEveryMs);
      void this.report(session, game);
    };
    this.handle = this.scheduler.setTimeout(tick, reportEveryMs);
  }

  stop(): void {
    if (this.handle !== null) this.scheduler.clearTimeout(this.handle);
    this.handle = null;
  }

  private async report(session: string, game: CheckpointSource): Promise<void> {
    // One at a time: a report still on its way when the next is due lets that one go.
    if (this.sending) return;
    this.sending = true;
    try {
      const checkpoint = game.clockCheckpoint();
      const digest = await this.digest(checkpoint.text);
      if (digest === null) return this.stop();
      const number = this.number++;
      const reporting: Reporting = await this.client.report({ session, number, logMs: checkpoint.ms, events: checkpoint.events, digest });
      if (reporting === 'closed') this.stop();
    } catch {
      // A game that can no longer say where its log stands has nothing to report.
      this.stop();
    } finally {
      this.sending = false;
    }
  }
}
