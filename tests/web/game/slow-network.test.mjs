// The shipped page on a slow network (Chromium's network emulation: 400 ms and 50 KB/s each
// way, as measured in issue 33, where the start was followed by five seconds of black). From the
// player's start to the intro's first frame a Russian note says what is happening, with its
// progress: it is there from the start on, its share only grows, it shows at least one share
// between none and all, and it goes once the intro plays. No fixed sleep: each wait has a deadline.
//   node slow-network.test.mjs GAME_DIR
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { launch } from '../browser.mjs';
import { serveFolder } from '../../../web/serve-game.mjs';

const [gameDir] = process.argv.slice(2);
const server = await serveFolder(gameDir);
const browser = await launch('chromium');

test('a loading note with its progress from the start to the first frame of the intro', async () => {
  const page = await browser.newPage();
  const faults = [];
  page.on('pageerror', (error) => faults.push(error.message));
  await page.setViewport({ width: 1366, height: 768 });
  await page.emulateNetworkConditions({ download: 50 * 1024, upload: 50 * 1024, latency: 400 });
  await page.goto(server.origin + '/', { waitUntil: 'load', timeout: 120_000 });
  await page.waitForSelector('#Frame3', { timeout: 120_000 });
  // Every change of the note, and whether the intro's video had started playing then.
  await page.evaluate(() => {
    window.noteLog = [];
    const video = document.querySelector('video');
    const look = () => {
      const note = document.querySelector('.loading-note');
      const entry = { at: performance.now(), text: note?.textContent ?? null, shown: note?.checkVisibility() === true, playing: window.firstFrameAt !== undefined };
      const last = window.noteLog.at(-1);
      if (last === undefined || last.text !== entry.text || last.shown !== entry.shown) window.noteLog.push(entry);
    };
    new MutationObserver(look).observe(document.body, { childList: true, subtree: true, characterData: true });
    // Heard before the page's own handler on the video: the capture goes through the document first.
    document.addEventListener('playing', (event) => {
      if (event.target === video) window.firstFrameAt ??= performance.now();
    }, true);
  });
  await page.click('#start-screen');
  // The note is there as the start's handler returns, before anything has come.
  const atStart = await page.evaluate(() => ({ text: document.querySelector('.loading-note')?.textContent ?? null, playing: !document.querySelector('video').paused }));
  assert.match(atStart.text ?? '', /^Загрузка… \d+ %$/);
  await page.waitForFunction(() => window.firstFrameAt !== undefined && document.querySelector('.loading-note') === null, { timeout: 120_000, polling: 50 });
  const whole = await page.evaluate(() => window.noteLog);
  // From the note's first showing on (the page may have changed before the start).
  const log = whole.slice(whole.findIndex((entry) => entry.text !== null));
  const shown = log.filter((entry) => entry.text !== null);
  assert.ok(shown.length > 0 && shown.every((entry) => entry.shown), 'the note is on the screen');
  const percents = shown.map((entry) => Number(/^Загрузка… (\d+) %$/.exec(entry.text)?.[1]));
  assert.ok(percents.every((percent) => percent >= 0 && percent <= 99), JSON.stringify(shown.map((entry) => entry.text)));
  assert.deepEqual(percents, [...percents].sort((a, b) => a - b), 'the progress only grows');
  assert.ok(percents.some((percent) => percent > 0 && percent < 100), 'a share between none and all: ' + percents.join(', '));
  // It went once, when the intro played, and not before.
  const gone = log.filter((entry) => entry.text === null);
  assert.equal(gone.length, 1, 'the note went once');
  assert.ok(gone[0].playing, 'the note went as the intro started playing');
  assert.ok(shown.every((entry) => !entry.playing), 'no frame was shown beside the note');
  const waited = gone[0].at - log[0].at;
  console.log(`the note was shown for ${Math.round(waited)} ms: ${percents.join(', ')} %`);
  assert.deepEqual(faults, []);
  await page.close();
});

test.after(async () => {
  await browser.close();
  await server.close();
});
