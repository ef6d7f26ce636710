// The sound players on Web Audio, as the desktop's sound mix plays them: the game's sounds decoded
// once into memory, a voice for each sound player through one gain (the module's level), a new
// sound replacing its voice's old one from its first sample, a sound repeated in memory with no gap
// (an AudioBufferSourceNode that loops), and a sound that cannot be played silent with one warning.
//
// A sound asked for before it is decoded plays from its start once it is, unless its voice has
// been stopped or given another sound meanwhile: the desktop's player waits for a sound still
// being decoded and then plays it whole, and a late start sound or heartbeat is better than none.

import { readMp3Header, soundRange, truncation } from './Mp3Header';
import { atNextGesture, userActivated } from '../UserActivation';

/** The sample rate of the game's sound files: a context at this rate plays them without resampling. */
const soundSampleRate = 44100;

/** A sound player, by the module's name for it: each has a voice of its own. */
export type VoiceName = string;

export interface SoundOptions {
  /** The bytes of a sound file; rejects with what went wrong. */
  fetchBytes: (fileName: string) => Promise<ArrayBuffer>;
  /** Makes the context the sounds play on; called once, inside the player's first gesture. */
  createContext?: () => BaseAudioContext;
  /** Where the warnings go. */
  console: Pick<Console, 'warn'>;
  /** How long an audio output may take to start before the page says it plays silently. */
  startLimitMs?: number;
}

interface Voice {
  source: AudioBufferSourceNode | null;
  /** The context's time of the current sound's start. */
  startedAt: number;
  /** How many times a sound is played in all, 0 for without end; holds for the sound playing now. */
  playCount: number;
  /** Counts the plays and stops, so that a sound decoded late starts only if nothing came since. */
  generation: number;
}

type Loaded = { buffer: AudioBuffer } | { silent: string };

/** The context a browser offers, at the sounds' own rate where it can. */
export function createDefaultContext(): BaseAudioContext {
  try {
    return new AudioContext({ sampleRate: soundSampleRate, latencyHint: 'interactive' });
  } catch {
    return new AudioContext({ latencyHint: 'interactive' });
  }
}

function isRealtime(context: BaseAudioContext): context is AudioContext {
  return typeof (context as AudioContext).resume === 'function' &&
    !(typeof OfflineAudioContext !== 'undefined' && context instanceof OfflineAudioContext);
}

function describe(error: unknown): string {
  if (error instanceof Error)
    return error.message || error.name;
  return String(error);
}

export class WebAudioSounds {
  private context: BaseAudioContext | null = null;
  private output: GainNode | null = null;
  /** The players' linear gain; silent until it is set. */
  private gain: number | null = null;
  /** The game's sounds, decoded once, ahead; none until they are set. */
  private gameSounds: readonly string[] = [];
  private unlocked = false;
  /** Set once the page cannot sound at all; every play is then silent. */
  private mute = false;
  private readonly sounds = new Map<string, Promise<Loaded>>();
  private readonly ready = new Map<string, AudioBuffer>();
  private readonly warned = new Set<string>();
  private readonly voices = new Map<VoiceName, Voice>();

  constructor(private readonly options: SoundOptions) {}

  /** The context the sounds play on, once unlocked. */
  get audioContext(): BaseAudioContext | null {
    return this.context;
  }

  /** The linear gain every sound plays at, and the sounds the game plays (both the module's). */
  setRules(gain: number, sounds: readonly string[]): void {
    this.gain = gain;
    this.gameSounds = sounds;
    if (this.output)
      this.output.gain.value = gain;
  }

  /** Inside the player's first gesture: makes the context the sounds play on. */
  unlock(): void {
    if (this.unlocked)
      return;
    this.unlocked = true;
    try {
      const create = this.options.createContext ?? createDefaultContext;
      if (!this.options.createContext && typeof AudioContext === 'undefined')
        throw new Error('this browser has no Web Audio');
      const context = create();
      const output = context.createGain();
      output.gain.value = this.gain ?? 0;
      output.connect(context.destination);
      this.context = context;
      this.output = output;
    } catch (error) {
      this.silence(`brindova: no sound: ${describe(error)}; the game plays silently`);
      this.releaseWaiters();
      return;
    }
    const context = this.context;
    if (isRealtime(context)) {
      context.resume().catch(() => {});
      if (userActivated())
        this.watchStart(context);
      else {
        // Unlocked by input the browser does not count as a gesture (Chromium: Escape): the
        // context waits for one, and starts at the player's next click, tap or key.
        atNextGesture(globalThis, () => {
          context.resume().catch(() => {});
          this.watchStart(context);
        });
      }
    }
    this.releaseWaiters();
  }

  /** Starts fetching and decoding the game's sounds, each once; they wait for the unlock. */
  loadAll(): void {
    for (const name of this.gameSounds)
      this.load(name);
  }

  play(voiceName: VoiceName, fileName: string): void {
    const voice = this.voice(voiceName);
    this.cut(voice);
    const generation = voice.generation;
    if (this.mute)
      return;
    // Decoded already: it starts in this very call, in the same moment the old sound stops.
    const ready = this.ready.get(fileName);
    if (ready) {
      this.start(voice, ready);
      return;
    }
    this.load(fileName).then((loaded) => {
      if (voice.generation === generation && 'buffer' in loaded)
        this.start(voice, loaded.buffer);
    });
  }

  stop(voiceName: VoiceName): void {
    this.cut(this.voice(voiceName));
  }

  /** How many times a sound is played in all, 0 for without end, for the sound playing now and those after. */
  setPlayCount(voiceName: VoiceName, count: number): void {
    const voice = this.voice(voiceName);
    voice.playCount = Math.max(0, Math.trunc(count));
    if (voice.source && this.context)
      this.applyCount(voice, voice.source);
  }

  /** Settles once each of the game's sounds is decoded or known silent. */
  decoded(): Promise<void> {
    return Promise.all(this.gameSounds.map((name) => this.load(name))).then(() => undefined);
  }

  // A player's voice, made silent at its first use.
  private voice(name: VoiceName): Voice {
    let voice = this.voices.get(name);
    if (voice === undefined) {
      voice = { source: null, startedAt: 0, playCount: 1, generation: 0 };
      this.voices.set(name, voice);
    }
    return voice;
  }

  private cut(voice: Voice): void {
    voice.generation += 1;
    const source = voice.source;
    voice.source = null;
    if (source) {
      source.onended = null;
      source.stop();
      source.disconnect();
    }
  }

  private start(voice: Voice, buffer: AudioBuffer): void {
    const context = this.context;
    if (!context || !this.output)
      return;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.output);
    voice.source = source;
    voice.startedAt = context.currentTime;
    source.onended = () => {
      if (voice.source === source) {
        voice.source = null;
        source.disconnect();
      }
    };
    this.applyCount(voice, source);
    source.start();
  }

  // At the end of each pass the sound stops once it has played as many passes as asked, as the
  // desktop's mix counts them; a count set while it plays holds from the pass it is in.
  private applyCount(voice: Voice, source: AudioBufferSourceNode): void {
    const context = this.context!;
    const length = source.buffer!.duration;
    const count = voice.playCount;
    const pass = Math.floor(Math.max(0, context.currentTime - voice.startedAt) / length) + 1;
    if (count !== 0 && count <= pass) {
      source.loop = false;
      return;
    }
    source.loop = true;
    if (count > 1)
      source.stop(voice.startedAt + count * length);
  }

  private load(fileName: string): Promise<Loaded> {
    let loaded = this.sounds.get(fileName);
    if (!loaded) {
      loaded = this.decode(fileName).then(
        (buffer): Loaded => {
          this.ready.set(fileName, buffer);
          return { buffer };
        },
        (error): Loaded => {
          const warning = `brindova: the sound "${fileName}" is silent: ${describe(error)}`;
          this.warnOnce(fileName, warning);
          return { silent: warning };
        },
      );
      this.sounds.set(fileName, loaded);
    }
    return loaded;
  }

  private async decode(fileName: string): Promise<AudioBuffer> {
    // Before the gesture there is no context yet: the sound waits for it.
    await this.unlockedContext();
    const context = this.context;
    if (!context)
      throw new Error('there is no sound output');
    const bytes = await this.options.fetchBytes(fileName);
    const header = readMp3Header(new Uint8Array(bytes));
    const cut = header && truncation(header);
    if (cut)
      throw new Error(cut);
    let decoded: AudioBuffer;
    try {
      decoded = await context.decodeAudioData(bytes);
    } catch (error) {
      throw new Error(`cannot be decoded (${describe(error)})`);
    }
    if (!header)
      return decoded;
    const range = soundRange(header, decoded.length, context.sampleRate);
    if ('cutShort' in range)
      throw new Error(range.cutShort);
    return range.from === 0 && range.length === decoded.length ? decoded : this.slice(decoded, range.from, range.length);
  }

  private slice(buffer: AudioBuffer, from: number, length: number): AudioBuffer {
    const context = this.context!;
    const sliced = context.createBuffer(buffer.numberOfChannels, length, buffer.sampleRate);
    for (let channel = 0; channel < buffer.numberOfChannels; ++channel)
      sliced.copyToChannel(buffer.getChannelData(channel).subarray(from, from + length), channel);
    return sliced;
  }

  // A browser without a sound output may never start the context, nor refuse to.
  private watchStart(context: AudioContext): void {
    const limit = this.options.startLimitMs ?? 3000;
    setTimeout(() => {
      if (context.state !== 'running')
        this.warnOnce('output', `brindova: no sound: the sound output did not start within ${limit} ms (its state is "${context.state}"); the game plays silently`);
    }, limit);
  }

  private unlockWaiters: Array<() => void> = [];

  private unlockedContext(): Promise<void> {
    if (this.unlocked)
      return Promise.resolve();
    return new Promise((resolve) => this.unlockWaiters.push(resolve));
  }

  private releaseWaiters(): void {
    for (const resolve of this.unlockWaiters.splice(0))
      resolve();
  }

  private silence(warning: string): void {
    this.mute = true;
    this.warnOnce('output', warning);
  }

  private warnOnce(key: string, warning: string): void {
    // With no sound at all, one warning says so; the files are not named one by one.
    if (this.warned.has(key) || (key !== 'output' && this.warned.has('output')))
      return;
    this.warned.add(key);
    this.options.console.warn(warning);
  }
}
