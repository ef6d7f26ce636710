// The modules the collector's build (web/build/build-collector.mjs) makes for esbuild, declared for
// the type checker: the worker's script as text, and the emscripten module's factory.

declare module 'collector-worker-source' {
  /** The worker's script, bundled whole into the page. */
  const source: string;
  export default source;
}

declare module 'brindova-collector-module' {
  export interface CollectorSession {
    /** The next bytes of the current file; returns its new rows as brindova-code's JSON array, in UTF-8. */
    addBytes(bytes: Uint8Array): Uint8Array<ArrayBuffer>;
    /** The current file has ended; returns the rows of its last line, alike. */
    endFile(): Uint8Array<ArrayBuffer>;
    /** How many rows of each verdict, in their order, then how many duplicates. */
    counts(): number[];
    /** The whole table, byte for byte as brindova-code decode writes it (CSV, or JSON with --json). */
    csv(): Uint8Array<ArrayBuffer>;
    json(): Uint8Array<ArrayBuffer>;
    delete(): void;
  }

  export interface CollectorModule {
    CollectorSession: new (keyFileText: string, acceptUnsigned: boolean) => CollectorSession;
    /** Why a key file's text is no key ('' when it is one); never quotes the key. */
    keyFileFault(keyFileText: string): string;
  }

  /** emscripten's factory of the module (-sMODULARIZE). */
  export default function createCollectorModule(): Promise<CollectorModule>;
}
