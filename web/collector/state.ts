// What the collector's page holds: its phase, the key, the last run's rows and counts. Plain data;
// collector.ts shows it.
import type { Row, Verdict } from './protocol';
import type { NumberedRow } from './table';

export type Phase = 'loading' | 'ready' | 'decoding' | 'done' | 'cancelled' | 'failed';

export interface ShownRow extends Row, NumberedRow {
  /** Which of the run's sources (pasted text, files) the row came from. */
  source: number;
}

export interface ChosenKey {
  /** The key file's bytes as they are: the decoder, not the browser, says whether they hold a key. */
  bytes: Uint8Array<ArrayBuffer>;
  name: string;
  remembered: boolean;
}

export class CollectorState {
  phase: Phase = 'loading';
  key: ChosenKey | null = null;
  /** The run whose messages count; an older run's last words are ignored. */
  requestId = 0;
  rows: ShownRow[] = [];
  counts: number[] = [];
  sourceNames: string[] = [];
  hidden = new Set<Verdict>();
  notices: string[] = [];
  started = 0;
  timings = { decodeMs: 0, tableMs: 0 };
  decodedWithKey = false;

  /** A new run: its number, every trace of the last one gone. */
  newRun(sourceNames: string[], now: number): number {
    this.requestId += 1;
    this.rows = [];
    this.counts = [];
    this.notices = [];
    this.sourceNames = sourceNames;
    this.decodedWithKey = !!this.key;
    this.started = now;
    return this.requestId;
  }

  addRows(rows: readonly Row[], source: number) {
    for (const row of rows) this.rows.push({ ...row, n: this.rows.length + 1, source });
  }
}
