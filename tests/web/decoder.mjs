// The collector's decoder (the one binding of the batch decoder, web/collector/CollectorSession.cpp)
// under node, for the tests that read the codes the WebAssembly builds make.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

const require = createRequire(import.meta.url);

// The collector's module of the web build in WEB_BUILD_DIR (build-web/web). Its bytes are handed to
// it, as the page's worker hands them: left to itself under a node that has fetch, the module
// would fetch its .wasm by a file's path, which fetch cannot read.
export function loadCollectorModule(webDir) {
  const folder = resolve(webDir, 'collector');
  return require(join(folder, 'brindova-collector.js'))({ wasmBinary: readFileSync(join(folder, 'brindova-collector.wasm')) });
}

// Reads `text` as the collector's page reads a file: rows as brindova-code decode --json writes
// them, and the counts of each verdict, then the duplicates. `keyHex` stands for a key file.
export function decodeText(module, text, { keyHex = '', acceptUnsigned = false } = {}) {
  const session = new module.CollectorSession(keyHex === '' ? '' : `${keyHex}\n`, acceptUnsigned);
  try {
    const utf8 = new TextDecoder();
    const rows = [session.addBytes(new TextEncoder().encode(text)), session.endFile()].flatMap((bytes) => JSON.parse(utf8.decode(bytes)));
    return { rows, counts: session.counts() };
  } finally {
    session.delete();
  }
}

// The one row of a text that holds one code.
export function decodeCode(module, code, options) {
  const { rows } = decodeText(module, code, options);
  if (rows.length !== 1) throw new Error(`${rows.length} codes in ${JSON.stringify(code)}`);
  return rows[0];
}
