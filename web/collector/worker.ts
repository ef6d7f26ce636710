// The collector's decoding worker: reads the files piece by piece, hands each piece to the batch
// decoder (the C++ one brindova-code uses, in WebAssembly), and sends the rows back as they come.
// The page stays free meanwhile; a cancel is seen between two pieces.
import { formatSize } from './formatSize';
import type { FromWorker, Source, ToWorker } from './protocol';
import { loadCollectorModule, type CollectorModule, type CollectorSession } from './module';

// Small enough that a cancel or a progress step is never far off, large enough that the
// crossings into the decoder cost nothing much.
const pieceBytes = 256 * 1024;
// A file with a zero byte in its first piece is no text: a program, a picture, an archive.
const sniffBytes = 64 * 1024;

const post = (message: FromWorker) => postMessage(message);

const loaded = loadCollectorModule();
let module: CollectorModule | undefined;
let session: CollectorSession | undefined;
let running: { id: number; cancelled: boolean } | undefined;

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

async function piecesOf(source: Source): Promise<{ size: number; piece: (at: number) => Promise<Uint8Array> }> {
  if (source.file) {
    const file = source.file;
    return { size: file.size, piece: async (at) => new Uint8Array(await file.slice(at, at + pieceBytes).arrayBuffer()) };
  }
  const bytes = new TextEncoder().encode(source.text ?? '');
  return {
    size: bytes.length,
    piece: async (at) => {
      await nextTurn();
      return bytes.subarray(at, at + pieceBytes);
    },
  };
}

async function decode(request: Extract<ToWorker, { type: 'decode' }>) {
  const { id } = request;
  const state = { id, cancelled: false };
  running = state;
  const started = performance.now();
  // The run's own session: the table it makes replaces the last one only once it is whole.
  let mine: CollectorSession | undefined;
  try {
    mine = new module!.CollectorSession(request.keyFile, request.acceptUnsigned);
    const readers = await Promise.all(request.sources.map(piecesOf));
    const total = readers.reduce((sum, reader) => sum + reader.size, 0);
    let done = 0;
    const utf8 = new TextDecoder();
    const sendRows = (source: number, json: Uint8Array) => {
      if (json.length > 2) post({ type: 'rows', id, source, json: utf8.decode(json) });
    };
    for (const [index, reader] of readers.entries()) {
      const source = request.sources[index];
      // The next piece is read while this one is decoded: waiting for each read in turn left the
      // worker idle for a fifth of a collection's time.
      let next = reader.piece(0);
      for (let at = 0; at < reader.size; at += pieceBytes) {
        const piece = await next;
        if (at + pieceBytes < reader.size) next = reader.piece(at + pieceBytes);
        if (state.cancelled) {
          post({ type: 'cancelled', id });
          return;
        }
        if (at === 0 && source.file && piece.subarray(0, sniffBytes).includes(0)) {
          post({
            type: 'notice',
            id,
            message: `«${source.name}» (${formatSize(reader.size)}) — не текст: в нём есть нулевые байты, как в программе, картинке или архиве. Файл пропущен.`,
          });
          break;
        }
        sendRows(index, mine.addBytes(piece));
        done += piece.length;
        post({ type: 'progress', id, done, total });
      }
      sendRows(index, mine.endFile());
      done = readers.slice(0, index + 1).reduce((sum, r) => sum + r.size, 0);
      post({ type: 'progress', id, done, total });
    }
    const counts = mine.counts();
    session?.delete();
    session = mine;
    mine = undefined;
    post({ type: 'done', id, counts, decodeMs: performance.now() - started });
  } catch (fault) {
    post({ type: 'failed', id, message: String(fault) });
  } finally {
    mine?.delete();
    if (running === state) running = undefined;
  }
}

self.onmessage = (event: MessageEvent<ToWorker>) => {
  const message = event.data;
  switch (message.type) {
    case 'decode':
      if (running) running.cancelled = true;
      void decode(message);
      break;
    case 'cancel':
      if (running && running.id === message.id) running.cancelled = true;
      break;
    case 'checkKey': {
      // Asked before the module is ready, the answer waits for it; after it failed, it says so.
      const { id, keyFile } = message;
      loaded.then((ready) => post({ type: 'keyChecked', id, fault: ready.keyFileFault(keyFile) }),
        (fault) => post({ type: 'keyChecked', id, fault: `the decoder did not start (${String(fault)})` }));
      break;
    }
    case 'export':
      post({ type: 'exported', id: message.id, format: message.format, bytes: !session ? new Uint8Array() : message.format === 'csv' ? session.csv() : session.json() });
      break;
  }
};

loaded.then(
  (ready) => {
    module = ready;
    post({ type: 'ready' });
  },
  (fault) => post({ type: 'loadFailed', message: String(fault) }),
);
