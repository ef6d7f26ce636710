// The page's sounds and intro: what a first visit downloads for them, and the sound onset, from
// the call to openAndPlay to the moment its first sample is scheduled on the context's clock (found
// by a tap after the players' gain, an AudioWorklet that reports the first frame that is not
// silent), beside a bare AudioBufferSourceNode started on the same context as the anchor; with the
// context's base and output latency, what the sound adds before it is heard.
//
//   node bench/web/media-bench.mjs [chromium] [firefox] [--plays N]
// Firefox needs a sound server: tests/media/with-private-sound-server node bench/web/media-bench.mjs firefox
import { readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { launch, makePageFolder, openTestPage, serve } from '../../tests/web/media/harness.mjs';
import { gameSounds, mediaSources } from '../../web/build/place-media.mjs';

const args = process.argv.slice(2);
const playsAt = args.indexOf('--plays');
const plays = playsAt >= 0 ? Number(args[playsAt + 1]) : 25;
const browserNames = args.filter((a, i) => ['chromium', 'firefox'].includes(a) && (playsAt < 0 || i !== playsAt + 1));
if (browserNames.length === 0)
  browserNames.push('chromium');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => value.toFixed(2);

console.log(`== What a first visit downloads for the media (load average ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]})`);
let rawTotal = 0;
let gzipTotal = 0;
const root = new URL('../..', import.meta.url).pathname;
for (const [served, source] of Object.entries(mediaSources(await gameSounds(process.env.BRINDOVA_WEB_MODULE_DIR || join(root, 'build-web/web'))))) {
  const bytes = readFileSync(join(root, source));
  const gz = gzipSync(bytes, { level: 9 }).length;
  rawTotal += bytes.length;
  gzipTotal += gz;
  console.log(`${served.padEnd(14)} ${String(bytes.length).padStart(8)} bytes raw ${String(gz).padStart(8)} gzip`);
}
console.log(`${'together'.padEnd(14)} ${String(rawTotal).padStart(8)} bytes raw ${String(gzipTotal).padStart(8)} gzip (${(gzipTotal / 1024).toFixed(1)} KiB)`);

// The tap: reports the context frame of the first sample that is not silence after each reset.
const tapSource = `
class Tap extends AudioWorkletProcessor {
  constructor() { super(); this.armed = false; this.port.onmessage = () => { this.armed = true; }; }
  process(inputs, outputs) {
    const input = inputs[0];
    if (input.length > 0) {
      for (let c = 0; c < input.length; ++c) outputs[0][c]?.set(input[c]);
      if (this.armed) {
        const samples = input[0];
        for (let i = 0; i < samples.length; ++i) {
          if (samples[i] !== 0) { this.armed = false; this.port.postMessage(currentFrame + i); break; }
        }
      }
    }
    return true;
  }
}
registerProcessor('brindova-tap', Tap);
`;

const folder = await makePageFolder();
writeFileSync(join(folder.dir, 'tap.js'), tapSource);
const server = await serve(folder.dir);
try {
  for (const name of browserNames) {
    const browser = await launch(name);
    try {
      const { page } = await openTestPage(browser, server.origin);
      await page.evaluate(() => {
        window.mediaTest.make({});
        window.mediaTest.unlockOnClick();
      });
      await page.click('#unlock');
      await page.evaluate(() => window.mediaTest.decoded());
      const result = await page.evaluate(async (plays) => {
        const host = window.mediaTest;
        const context = window.mediaTest.context();
        await context.audioWorklet.addModule('tap.js');
        const tap = new AudioWorkletNode(context, 'brindova-tap', { outputChannelCount: [2] });
        tap.connect(context.destination);
        window.mediaTest.routeOutputThrough(tap);
        const rate = context.sampleRate;
        const firstFrame = (buffer) => buffer.getChannelData(0).findIndex((s) => s !== 0);
        const heard = () => new Promise((resolve) => { tap.port.onmessage = (event) => resolve(event.data); });
        const measure = async (play, leadIn) => {
          tap.port.postMessage('arm');
          await new Promise((resolve) => setTimeout(resolve, 30));
          const waiting = heard();
          const at = context.currentTime;
          const called = performance.now();
          play();
          const returned = performance.now();
          const frame = await waiting;
          return { onset: ((frame - leadIn) / rate - at) * 1000, call: returned - called };
        };
        host.run([['openAndPlay', 'mp', 'start.mp3'], ['stop', 'mp', undefined]]);
        const sound = window.mediaTest.lastBuffer();
        const leadIn = firstFrame(sound);
        const hostRuns = [];
        const bareRuns = [];
        for (let i = 0; i < plays; ++i) {
          hostRuns.push(await measure(() => host.run([['openAndPlay', 'mp', 'start.mp3']]), leadIn));
          host.run([['stop', 'mp', undefined]]);
          let bare = null;
          bareRuns.push(await measure(() => {
            bare = context.createBufferSource();
            bare.buffer = sound;
            bare.connect(tap);
            bare.start();
          }, leadIn));
          bare.stop();
          bare.disconnect();
        }
        return { hostRuns, bareRuns, baseLatency: context.baseLatency ?? 0, outputLatency: context.outputLatency ?? 0, rate, state: context.state };
      }, plays);
      const onsets = result.hostRuns.map((r) => r.onset);
      const bare = result.bareRuns.map((r) => r.onset);
      const version = (await browser.version()).replace(/^HeadlessChrome\//, 'Chromium ');
      console.log(`== Sound onset in headless ${version}, ${plays} plays of start.mp3 (context at ${result.rate} Hz, ${result.state}; load average ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]})`);
      console.log(`openAndPlay to scheduled start: median ${ms(median(onsets))} ms, max ${ms(Math.max(...onsets))} ms (the call itself: median ${ms(median(result.hostRuns.map((r) => r.call)))} ms)`);
      console.log(`anchor, a bare source started on the same context: median ${ms(median(bare))} ms, max ${ms(Math.max(...bare))} ms`);
      console.log(`context latency: base ${ms(result.baseLatency * 1000)} ms, output ${ms(result.outputLatency * 1000)} ms; heard after the call: median ${ms(median(onsets) + (result.baseLatency + result.outputLatency) * 1000)} ms`);
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
  folder.remove();
}
