// The messages between the collector's page and its decoding worker.

// A piece of the collection: a file the collector chose or dropped, or the text pasted.
export interface Source {
  name: string;
  file?: Blob;
  text?: string;
}

export type ToWorker =
  // A key file's bytes as they are, never a browser's decoding of them (empty: no key).
  | { type: 'decode'; id: number; keyFile: Uint8Array; acceptUnsigned: boolean; sources: Source[] }
  | { type: 'cancel'; id: number }
  | { type: 'checkKey'; id: number; keyFile: Uint8Array }
  | { type: 'export'; id: number; format: 'csv' | 'json' };

export type FromWorker =
  | { type: 'ready' }
  | { type: 'loadFailed'; message: string }
  | { type: 'keyChecked'; id: number; fault: string }
  | { type: 'progress'; id: number; done: number; total: number }
  | { type: 'rows'; id: number; source: number; json: string }
  | { type: 'notice'; id: number; message: string }
  | { type: 'done'; id: number; counts: number[]; decodeMs: number }
  | { type: 'cancelled'; id: number }
  | { type: 'failed'; id: number; message: string }
  | { type: 'exported'; id: number; format: 'csv' | 'json'; bytes: Uint8Array<ArrayBuffer> };

// The verdicts in the order the decoder counts them.
export const verdicts = ['signed', 'unsigned', 'unsigned-refused', 'damaged', 'not-authentic', 'unverifiable'] as const;
export type Verdict = (typeof verdicts)[number];

// A row as brindova-code decode --json writes it.
export interface Row {
  line: number;
  code: string;
  status: Verdict;
  score: number | null;
  round: number | null;
  date_utc: string | null;
  duplicate_of: number | null;
  text: string;
  reason: string;
}
