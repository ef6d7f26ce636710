// The page's side of the worker's protocol (protocol.ts): starts the decoding worker from the
// script bundled into the page, and turns its answers into promises and calls.
import type { FromWorker, ToWorker } from './protocol';
// The worker's script, bundled whole into this page, so that starting it asks the network for nothing.
import workerSource from 'collector-worker-source';

export type RunMessage = Exclude<FromWorker, { type: 'ready' | 'loadFailed' | 'keyChecked' | 'exported' }>;

export class Decoder {
  /** Settles once the worker is ready or has failed to load its module; `ready` tells which. */
  readonly started: Promise<void>;
  ready = false;
  private readonly worker = new Worker(URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' })));
  private readonly exportWaiters = new Map<number, (bytes: Uint8Array<ArrayBuffer>) => void>();
  private readonly keyWaiters = new Map<number, (fault: string) => void>();
  private lastId = 0;

  /** `onRun` hears a decoding run's messages; `onLoadFailed` the module's failure to load. */
  constructor(onRun: (message: RunMessage) => void, onLoadFailed: (message: string) => void) {
    let started: () => void;
    this.started = new Promise((resolve) => (started = resolve));
    // A worker whose script fails before it can answer says nothing: its error settles the start too.
    this.worker.onerror = (event) => {
      if (this.ready) return;
      onLoadFailed(event.message || 'the decoder\'s worker did not start');
      started();
    };
    this.worker.onmessage = (event: MessageEvent<FromWorker>) => {
      const message = event.data;
      switch (message.type) {
        case 'ready':
          this.ready = true;
          started();
          return;
        case 'loadFailed':
          onLoadFailed(message.message);
          started();
          return;
        case 'keyChecked':
          this.keyWaiters.get(message.id)?.(message.fault);
          this.keyWaiters.delete(message.id);
          return;
        case 'exported':
          this.exportWaiters.get(message.id)?.(message.bytes);
          this.exportWaiters.delete(message.id);
          return;
        default:
          onRun(message);
      }
    };
  }

  private send(message: ToWorker) {
    this.worker.postMessage(message);
  }

  /** The key file's fault in the decoder's words, or '' for a key. */
  checkKey(keyFile: Uint8Array): Promise<string> {
    const id = ++this.lastId;
    return new Promise((resolve) => {
      this.keyWaiters.set(id, resolve);
      this.send({ type: 'checkKey', id, keyFile });
    });
  }

  decode(request: Omit<Extract<ToWorker, { type: 'decode' }>, 'type'>) {
    this.send({ type: 'decode', ...request });
  }

  cancel(id: number) {
    this.send({ type: 'cancel', id });
  }

  /** The last table as brindova-code writes it. */
  exportBytes(format: 'csv' | 'json'): Promise<Uint8Array<ArrayBuffer>> {
    const id = ++this.lastId;
    return new Promise((resolve) => {
      this.exportWaiters.set(id, resolve);
      this.send({ type: 'export', id, format });
    });
  }
}
