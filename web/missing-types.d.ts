// The modules the collector's build (web/build/build-collector.mjs) makes for esbuild, declared for
// the type checker: the worker's script as text, the emscripten module's factory and its bytes.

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
    // A key file is handed over as its bytes (embind takes a Uint8Array for a std::string as it is).
    CollectorSession: new (keyFile: Uint8Array, acceptUnsigned: boolean) => CollectorSession;
    /** Why a key file's bytes are no key ('' when they are one); never quotes the key. */
    keyFileFault(keyFile: Uint8Array): string;
  }

  /** emscripten's factory of the module (-sMODULARIZE), given the module's bytes so that it fetches nothing. */
  export default function createCollectorModule(options: { wasmBinary: Uint8Array }): Promise<CollectorModule>;
}

/** The collector module's WebAssembly bytes, bundled into the worker's script (web/build/build-collector.mjs). */
declare module 'brindova-collector-wasm' {
  const bytes: Uint8Array;
  export default bytes;
}
