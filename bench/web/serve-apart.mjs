// Serves a folder over HTTP from a worker thread, as scripts/play-web serves it from a process of
// its own: the bench's own work (driving the browser over its protocol) must not hold back the
// server's answers, which it did when both shared one event loop.
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';
import { serveFolder } from '../../web/serve-game.mjs';

if (!isMainThread) {
  const server = await serveFolder(workerData.dir);
  parentPort.on('message', async (asked) => {
    if (asked === 'requests') parentPort.postMessage({ requests: server.requests });
    if (asked === 'close') {
      await server.close();
      parentPort.close();
    }
  });
  parentPort.postMessage({ origin: server.origin });
}

/** The server of `dir`: its origin, the requests it has answered so far, and its close. */
export async function serveApart(dir) {
  const worker = new Worker(new URL(import.meta.url), { workerData: { dir } });
  // One question at a time: each answer is the next message, or the worker's fault.
  let waiting = null;
  worker.on('message', (message) => waiting?.done(message));
  worker.on('error', (error) => waiting?.fail(error));
  const answer = () => new Promise((done, fail) => (waiting = { done, fail }));
  const { origin } = await answer();
  return {
    origin,
    /** Every request answered so far, in order: { url, at, status, bytes }. */
    requests: async () => {
      const reply = answer();
      worker.postMessage('requests');
      return (await reply).requests;
    },
    close: async () => {
      worker.postMessage('close');
      await new Promise((done) => worker.once('exit', done));
    },
  };
}
