// The WebAssembly module of the collector's page: the batch decoder and brindova-code's row writer,
// with its bytes inside the script, so that loading it asks the network for nothing.
// @ts-expect-error: the emscripten loader has no types of its own; CollectorModule below is its face
import createCollectorModule from 'brindova-collector-module';

export interface CollectorCounts {
  size(): number;
  get(index: number): number;
  delete(): void;
}

export interface CollectorSession {
  // The next bytes of the current file; returns its new rows as brindova-code's JSON array.
  addBytes(bytes: Uint8Array): string;
  // The current file has ended; returns the rows of its last line.
  endFile(): string;
  // How many rows of each verdict, in their order, then how many duplicates.
  counts(): CollectorCounts;
  // The whole table, byte for byte as brindova-code decode writes it (CSV, or JSON with --json).
  csv(): Uint8Array<ArrayBuffer>;
  json(): Uint8Array<ArrayBuffer>;
  delete(): void;
}

export interface CollectorModule {
  CollectorSession: new (keyFileText: string, acceptUnsigned: boolean) => CollectorSession;
  // Why a key file's text is no key ('' when it is one); never quotes the key.
  keyFileFault(keyFileText: string): string;
}

export function loadCollectorModule(): Promise<CollectorModule> {
  return (createCollectorModule as () => Promise<CollectorModule>)();
}
