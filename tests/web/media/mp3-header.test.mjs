// The MP3 header as the page reads it, on the game's five sounds: the sound's length once the
// encoder's delay and padding are dropped is the length the desktop's decoder gives; a decoder that
// keeps every frame's samples (as some browsers' do) is cut to the same samples; a file cut short
// is refused, one with a tag after it is not. The browsers tested here drop the padding
// themselves, so this is where the other case is checked. See issue 24.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { referenceSamples, root, soundFiles } from './harness.mjs';

const esbuild = createRequire(join(root, 'web/package.json'))('esbuild');
const bundled = esbuild.buildSync({ entryPoints: [join(root, 'web/game/media/Mp3Header.ts')], bundle: true, write: false, format: 'esm' });
const { readMp3Header, soundRange, soundSamples, truncation } = await import(`data:text/javascript;base64,${Buffer.from(bundled.outputFiles[0].text).toString('base64')}`);

// Every frame's samples, the encoder's delay and the decoder's own in front, nothing dropped.
function everyFrame(file) {
  const raw = execFileSync('ffmpeg', ['-v', 'error', '-flags2', '+skip_manual', '-i', file, '-f', 'f32le', '-ac', '1', '-'], { maxBuffer: 64 << 20 });
  return new Float32Array(raw.buffer, raw.byteOffset, raw.byteLength / 4);
}

function largestDifference(a, b) {
  assert.equal(a.length, b.length);
  let largest = 0;
  for (let i = 0; i < a.length; ++i)
    largest = Math.max(largest, Math.abs(a[i] - b[i]));
  return largest;
}

for (const name of soundFiles) {
  const file = join(root, 'assets/media', name);
  const bytes = new Uint8Array(readFileSync(file));
  const header = readMp3Header(bytes);
  assert.ok(header, `${name}: no header found`);
  const reference = referenceSamples(file);
  assert.equal(header.sampleRate, 44100, name);
  assert.equal(soundSamples(header), reference.length, `${name}: the sound's length`);
  assert.equal(truncation(header), null, `${name} is whole`);

  // Decoded with the padding dropped already: taken as it is.
  assert.deepEqual(soundRange(header, reference.length, 44100), { from: 0, length: reference.length }, name);
  // Decoded frame by frame: the delay and the padding cut off, the very samples of the sound left.
  const raw = everyFrame(file);
  assert.equal(raw.length, header.frames * header.samplesPerFrame, `${name}: every frame decoded`);
  const range = soundRange(header, raw.length, 44100);
  assert.equal(range.length, reference.length, name);
  assert.ok(largestDifference(raw.subarray(range.from, range.from + range.length), reference) < 1e-6, `${name}: the samples after cutting`);
  // At 48 kHz, resampled by the decoder: the same stretch of time.
  const at48 = soundRange(header, Math.round(raw.length * 48000 / 44100), 48000);
  assert.equal(at48.from, Math.round(range.from * 48000 / 44100), name);
  // Fewer samples than the header states: a damaged file.
  assert.match(soundRange(header, reference.length - 500, 44100).cutShort, /cut short/, name);

  // Cut short by a download or a copy, by a third or by one byte.
  for (const length of [Math.floor(bytes.length / 3), bytes.length - 1])
    assert.match(truncation(readMp3Header(bytes.subarray(0, length))), /cut short: \d+ of the \d+ bytes/, `${name} cut to ${length}`);
  // An ID3v1 tag after the sound is no part of its stream.
  const tagged = new Uint8Array(bytes.length + 128);
  tagged.set(bytes);
  tagged.set([0x54, 0x41, 0x47], bytes.length);
  assert.equal(truncation(readMp3Header(tagged)), null, `${name} with an ID3v1 tag`);
}

// Not an MP3 at all, or one without the frame that states its length: no header.
assert.equal(readMp3Header(new TextEncoder().encode('<html>not found</html>')), null);
assert.equal(readMp3Header(new Uint8Array(0)), null);
console.log(`the header of ${soundFiles.length} sounds read and checked`);
