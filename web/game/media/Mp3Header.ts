// What an MP3 file's own header says of it: the Xing/Info frame that the game's encoder (ffmpeg's
// LAME) writes first, with the number of audio frames, the length of the MPEG stream in bytes, and
// the encoder's delay and padding. The desktop's decoder drops that delay and padding so that a
// sound made to loop loops without a gap; the browsers' decoders do so or not, so the page does it
// itself, by these numbers, and refuses a file shorter than its header says (a download cut off).

export interface Mp3Header {
  sampleRate: number;
  /** Samples per frame and channel: 1152 for MPEG-1 Layer III, 576 for MPEG-2 and 2.5. */
  samplesPerFrame: number;
  /** Audio frames, the Info frame not counted. */
  frames: number;
  /** The MPEG stream's length in bytes as the header states it, the Info frame counted. */
  streamBytes: number | null;
  /** The MPEG stream's length in bytes in this file: its tags (ID3v2 before, ID3v1 after) left out. */
  actualStreamBytes: number;
  /** Samples the encoder put before the sound, and after it. */
  delay: number;
  padding: number;
}

/** Where the decoder's own delay lies: every MPEG Layer III decoder adds these samples in front. */
export const decoderDelay = 529;

const bitRatesMpeg1 = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320];
const sampleRates: Record<number, number[]> = { 3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000] };

/** The header of an MP3 file, or null when it has none that says its length (the file then plays as decoded). */
export function readMp3Header(bytes: Uint8Array): Mp3Header | null {
  let start = 0;
  // ID3v2: "ID3", version, flags, then a size of four 7-bit bytes, a footer of 10 bytes if flagged.
  if (bytes.length >= 10 && bytes[0] === 0x49 && bytes[1] === 0x44 && bytes[2] === 0x33) {
    const size = ((bytes[6] & 0x7f) << 21) | ((bytes[7] & 0x7f) << 14) | ((bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f);
    start = 10 + size + ((bytes[5] & 0x10) !== 0 ? 10 : 0);
  }
  let end = bytes.length;
  if (end - start >= 128 && bytes[end - 128] === 0x54 && bytes[end - 127] === 0x41 && bytes[end - 126] === 0x47)
    end -= 128; // ID3v1 "TAG"
  if (start + 4 > end || bytes[start] !== 0xff || (bytes[start + 1] & 0xe0) !== 0xe0)
    return null;
  const version = (bytes[start + 1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  const layer = (bytes[start + 1] >> 1) & 3; // 1 is Layer III
  const rateIndex = (bytes[start + 2] >> 2) & 3;
  const mono = bytes[start + 3] >> 6 === 3;
  if (version === 1 || layer !== 1 || rateIndex === 3 || bitRatesMpeg1[bytes[start + 2] >> 4] === undefined)
    return null;
  const sideInfo = version === 3 ? (mono ? 17 : 32) : mono ? 9 : 17;
  const tag = start + 4 + sideInfo;
  if (tag + 16 > end)
    return null;
  const name = String.fromCharCode(bytes[tag], bytes[tag + 1], bytes[tag + 2], bytes[tag + 3]);
  if (name !== 'Xing' && name !== 'Info')
    return null;
  const word = (at: number) => ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
  const flags = word(tag + 4);
  if ((flags & 1) === 0)
    return null; // no frame count: no length to go by
  let at = tag + 8;
  const frames = word(at);
  at += 4;
  let streamBytes: number | null = null;
  if ((flags & 2) !== 0) {
    streamBytes = word(at);
    at += 4;
  }
  if ((flags & 4) !== 0)
    at += 100; // the seek table
  if ((flags & 8) !== 0)
    at += 4; // the quality
  // The LAME extension: nine bytes naming the encoder, then at 21 the delay and padding, 12 bits each.
  let delay = 0;
  let padding = 0;
  if (at + 24 <= end) {
    delay = (bytes[at + 21] << 4) | (bytes[at + 22] >> 4);
    padding = ((bytes[at + 22] & 0x0f) << 8) | bytes[at + 23];
  }
  return {
    sampleRate: sampleRates[version][rateIndex],
    samplesPerFrame: version === 3 ? 1152 : 576,
    frames,
    streamBytes,
    actualStreamBytes: end - start,
    delay,
    padding,
  };
}

/** The sound's length in samples once the encoder's delay and padding are dropped. */
export function soundSamples(header: Mp3Header): number {
  return Math.max(0, header.frames * header.samplesPerFrame - header.delay - header.padding);
}

/** Why the file is not whole, or null when it is as long as its header says. */
export function truncation(header: Mp3Header): string | null {
  if (header.streamBytes !== null && header.actualStreamBytes < header.streamBytes)
    return `it is cut short: ${header.actualStreamBytes} of the ${header.streamBytes} bytes its header states`;
  return null;
}

/**
 * Which samples of a decoding of `decodedLength` samples (at `rate`) are the sound: the decoder may
 * have dropped the encoder's delay and padding already, or given every frame's samples, the delay
 * and the decoder's own in front; or fewer samples than the header states, from a damaged file.
 */
export function soundRange(header: Mp3Header, decodedLength: number, rate: number): { from: number; length: number } | { cutShort: string } {
  const scale = rate / header.sampleRate;
  const wanted = Math.round(soundSamples(header) * scale);
  const whole = Math.round(header.frames * header.samplesPerFrame * scale);
  // Resampling may round a length either way.
  const slack = Math.ceil(2 * scale);
  if (Math.abs(decodedLength - wanted) <= slack)
    return { from: 0, length: decodedLength };
  if (decodedLength < wanted)
    return { cutShort: `it is cut short: ${decodedLength} of the ${wanted} samples its header states` };
  const from = decodedLength >= whole - slack ? Math.round((header.delay + decoderDelay) * scale) : 0;
  return { from, length: Math.min(wanted, decodedLength - from) };
}
