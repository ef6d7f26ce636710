// The page the media tests and the sound-onset bench drive: the page's media host on its own, with
// a context that records every call that reaches Web Audio, one that renders offline, and a console
// that keeps the warnings. Bundled by the test script; served with the media files.
import { createMediaHost, type PageMediaHost } from '../../../web/game/media/createMediaHost';
import { registerOfflinePlay } from '../../../web/game/offline/registerOfflinePlay';
import { mediaRulesOf, type MediaRules, type PlayerName } from '../../../web/game/MediaHost';
import type { Brindova, LoadOptions } from '../../../web/brindova-web';

declare global {
  interface Window {
    loadBrindova?: (options?: LoadOptions) => Promise<Brindova>;
    mediaTest: typeof api;
  }
}

// The players' rules are the module's, as the game's page hands them over: loaded before the page says it is ready.
let rules: MediaRules | null = null;

export interface Call {
  op: 'start' | 'stop' | 'loop';
  /** Which source, numbered from 1 in the order they were made. */
  source: number;
  /** The frames of the source's sound: names the sound. */
  frames: number;
  loop?: boolean;
  when?: number;
  /** performance.now() and the context's time when the call was made. */
  at: number;
  contextTime: number;
  /** Which of the test's calls to run() it came from (0 before the first, or after it from a decoding finished). */
  run: number;
}

let running = 0;
let runs = 0;

const loopProperty = Object.getOwnPropertyDescriptor(AudioBufferSourceNode.prototype, 'loop')!;

// Every source the host makes on `context` has its start, stop and loop recorded in `calls`; the
// first gain it makes is its output.
function recordCalls(context: BaseAudioContext, calls: Call[], made: { output: GainNode | null; buffers: AudioBuffer[] }): void {
  const create = context.createBufferSource.bind(context);
  const createGain = context.createGain.bind(context);
  context.createGain = () => {
    const gain = createGain();
    made.output ??= gain;
    return gain;
  };
  let count = 0;
  context.createBufferSource = () => {
    const source = create();
    const id = ++count;
    const note = (op: Call['op'], extra: Partial<Call>) =>
      calls.push({ op, source: id, frames: source.buffer?.length ?? 0, at: performance.now(), contextTime: context.currentTime, run: running, ...extra });
    const start = source.start.bind(source);
    source.start = (when?: number, offset?: number, duration?: number) => {
      note('start', { when, loop: source.loop });
      if (source.buffer)
        made.buffers.push(source.buffer);
      start(when, offset, duration);
    };
    const stop = source.stop.bind(source);
    source.stop = (when?: number) => {
      note('stop', { when });
      stop(when);
    };
    Object.defineProperty(source, 'loop', {
      get: () => loopProperty.get!.call(source),
      set: (value: boolean) => {
        note('loop', { loop: value });
        loopProperty.set!.call(source, value);
      },
    });
    return source;
  };
}

interface Harness {
  host: PageMediaHost;
  made: { output: GainNode | null; buffers: AudioBuffer[] };
  calls: Call[];
  warnings: string[];
  ends: number[];
}

let current: Harness | null = null;

function harness(): Harness {
  if (!current)
    throw new Error('no host made yet');
  return current;
}

function base64(samples: Float32Array): string {
  const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

const api = {
  /** A host whose media URLs come from `routes` (file name to URL), else media/<served name>. */
  make(options: { routes?: Record<string, string>; offline?: { seconds: number }; noContext?: boolean }): void {
    const calls: Call[] = [];
    const warnings: string[] = [];
    const ends: number[] = [];
    const made = { output: null as GainNode | null, buffers: [] as AudioBuffer[] };
    const routes = options.routes ?? {};
    const host = createMediaHost({
      rules: rules ?? undefined,
      mediaUrl: (name) => routes[name] ?? `media/${name === 'intro.avi' ? 'intro.webm' : name}`,
      console: { warn: (text: string) => warnings.push(text) },
      createAudioContext: () => {
        if (options.noContext)
          throw new Error('AudioContext is not allowed here');
        const context = options.offline
          ? new OfflineAudioContext({ numberOfChannels: 2, sampleRate: 44100, length: Math.round(44100 * options.offline.seconds) })
          : new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
        recordCalls(context, calls, made);
        return context;
      },
    });
    host.onEndOfStream(() => ends.push(performance.now()));
    host.videoElement.style.width = '743px';
    host.videoElement.style.height = '575px';
    document.body.append(host.videoElement);
    current = { host, made, calls, warnings, ends };
  },
  /** Inside a click, as the start screen's. */
  unlockOnClick(): void {
    const button = document.createElement('button');
    button.id = 'unlock';
    button.textContent = 'start';
    button.addEventListener('click', () => {
      harness().host.unlockFromGesture();
      button.remove();
    });
    document.body.append(button);
  },
  unlock(): void {
    harness().host.unlockFromGesture();
  },
  decoded(): Promise<void> {
    return harness().host.soundsDecoded();
  },
  /** The calls of the game, each [operation, player, argument]. */
  run(steps: Array<[string, PlayerName, string | number | undefined]>): void {
    const host = harness().host;
    running = ++runs;
    try {
      api.runSteps(host, steps);
    } finally {
      running = 0;
    }
  },
  runSteps(host: PageMediaHost, steps: Array<[string, PlayerName, string | number | undefined]>): void {
    for (const [op, player, argument] of steps) {
      if (op === 'openAndPlay')
        host.openAndPlay(player, String(argument));
      else if (op === 'stop')
        host.stop(player);
      else if (op === 'setFileName')
        host.setFileName(player, String(argument));
      else if (op === 'setRepeatCount')
        host.setRepeatCount(player, Number(argument));
      else
        throw new Error(`no such call: ${op}`);
    }
  },
  /** At the offline context's `frame` (a multiple of 128), runs `steps`. */
  runAt(frame: number, steps: Array<[string, PlayerName, string | number | undefined]>): Promise<void> {
    const context = harness().host.audioContext as OfflineAudioContext;
    return context.suspend(frame / context.sampleRate).then(() => {
      api.run(steps);
      return context.resume();
    });
  },
  canSuspendOffline(): boolean {
    return typeof OfflineAudioContext.prototype.suspend === 'function';
  },
  /** Renders the offline context; its channels as base64 float32. */
  async render(): Promise<string[]> {
    const context = harness().host.audioContext as OfflineAudioContext;
    const rendered = await context.startRendering();
    return [base64(rendered.getChannelData(0)), base64(rendered.getChannelData(1))];
  },
  /** The real context, for the bench. */
  context(): AudioContext {
    return harness().host.audioContext as AudioContext;
  },
  /** The players' output goes through `node` (which goes on to the speakers) in place of straight out. */
  routeOutputThrough(node: AudioNode): void {
    const output = harness().made.output!;
    output.disconnect();
    output.connect(node);
  },
  /** The sound of the source last started. */
  lastBuffer(): AudioBuffer {
    const buffers = harness().made.buffers;
    return buffers[buffers.length - 1];
  },
  calls(): Call[] {
    return harness().calls;
  },
  warnings(): string[] {
    return harness().warnings;
  },
  ends(): number[] {
    return harness().ends;
  },
  contextState(): { state: string; sampleRate: number; baseLatency: number; outputLatency: number } | null {
    const context = harness().host.audioContext as AudioContext | null;
    if (!context)
      return null;
    return { state: context.state, sampleRate: context.sampleRate, baseLatency: context.baseLatency ?? 0, outputLatency: context.outputLatency ?? 0 };
  },
  video(): { paused: boolean; src: string; currentTime: number; muted: boolean; volume: number; readyState: number } {
    const video = harness().host.videoElement as HTMLVideoElement;
    return { paused: video.paused, src: video.getAttribute('src') ?? '', currentTime: video.currentTime, muted: video.muted, volume: video.volume, readyState: video.readyState };
  },
  registerOfflinePlay(): Promise<boolean> {
    return registerOfflinePlay({ console: { warn: (text: string) => harness().warnings.push(text) } }).then((registration) => registration !== null);
  },
};

window.mediaTest = api;
void window.loadBrindova!({ wasmUrl: 'brindova-web.wasm' }).then((brindova) => {
  rules = mediaRulesOf(brindova);
  document.body.dataset.ready = 'yes';
});
