// Measures the game page's start apart, in headless Chromium and Firefox on the local server, each
// page in a fresh context with the cache off, the three pages interleaved run by run:
//  - navigation -> first paint (first contentful paint), beside a bare HTML page with the start
//    screen's text (no style, fonts or script);
//  - navigation -> module ready, split into the module's fetch (its resource timing: request sent,
//    first byte, last byte), its compilation (the page's mark once compiled) and its instantiation
//    with the runtime's start (the page's mark once the module answers);
//  - start click -> first intro frame (requestVideoFrameCallback: the time the first frame was handed
//    to the compositor), the click made as soon as the start screen is painted, so that a page
//    whose module is not ready by then shows it here; beside a bare page that plays the same
//    intro.webm in a plain <video> on a click made the same way.
// Prints medians with their range, the differences the page's goals are stated in, and the
// machine's load before each browser's runs.
//   node bench/web/start-bench.mjs [WEB_BUILD] [--before GAME_DIR] [--runs N] [--browser chromium|firefox]
// (default build-web, 15 runs, both browsers one after the other). --before measures a second build
// of the page (another folder like WEB_BUILD/web/game) beside this one, in the same run, interleaved.
import { rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { launch } from '../../tests/web/browser.mjs';
import { serveApart } from './serve-apart.mjs';
import { writeAnchorPages } from './anchor-pages.mjs';

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at < 0 ? undefined : args.splice(at, 2)[1];
};
const runs = Number(option('--runs') ?? 15);
const only = option('--browser');
const beforeDir = option('--before');
const web = args[0] ?? 'build-web';
const engines = only === undefined ? ['chromium', 'firefox'] : [only];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length % 2 ? sorted[(sorted.length - 1) / 2] : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
};
const range = (values) => values.length === 0 ? 'no value'
  : `median ${median(values).toFixed(1)} ms (${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)})`;

// Watches the page from before its first byte is parsed: its first contentful paint, the first
// click, and the first frame each <video> hands to the compositor.
const watch = () => {
  const seen = {};
  window.brindovaWatch = seen;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (entry.name === 'first-contentful-paint') seen.firstPaint ??= entry.startTime;
  }).observe({ type: 'paint', buffered: true });
  addEventListener('click', (event) => (seen.clickAt ??= event.timeStamp), true);
  const framed = new WeakSet();
  const follow = (video) => {
    if (framed.has(video)) return;
    framed.add(video);
    video.requestVideoFrameCallback((now, frame) => (seen.firstFrame ??= frame.presentationTime ?? now));
  };
  new MutationObserver(() => document.querySelectorAll('video').forEach(follow)).observe(document, { childList: true, subtree: true });
};

// The module's start as the game's page records it: the resource timing of its fetch, and the
// page's marks.
const moduleTimes = () => {
  const mark = (name) => performance.getEntriesByName(name, 'mark')[0]?.startTime;
  const fetch = performance.getEntriesByType('resource').find((entry) => entry.name.endsWith('/brindova-web.wasm'));
  return {
    requested: fetch?.requestStart || fetch?.startTime,
    firstByte: fetch?.responseStart || undefined,
    fetched: fetch?.responseEnd,
    compiled: mark('brindova-module-compiled'),
    ready: mark('brindova-module-ready'),
  };
};

async function visit(browser, origin, path, { click, module }) {
  const context = await browser.createBrowserContext();
  try {
    // A fresh context starts with an empty cache. (Not page.setCacheEnabled(false): in Chromium the
    // module's fetch is then not answered by its preload, which a player's browser does.)
    const page = await context.newPage();
    await page.setViewport({ width: 800, height: 640 });
    await page.evaluateOnNewDocument(watch);
    await page.goto(origin + path, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.brindovaWatch.firstPaint !== undefined, { polling: 'raf', timeout: 60_000 });
    const result = {};
    if (click) {
      await page.click('.start-screen');
      await page.waitForFunction(() => window.brindovaWatch.firstFrame !== undefined, { polling: 50, timeout: 30_000 });
    }
    if (module) await page.waitForFunction(() => performance.getEntriesByName('brindova-module-ready').length > 0, { polling: 50, timeout: 60_000 });
    Object.assign(result, await page.evaluate(() => window.brindovaWatch));
    if (module) result.module = await page.evaluate(moduleTimes);
    return result;
  } finally {
    await context.close();
  }
}

const gameDir = join(web, 'web/game');
const anchorDir = writeAnchorPages(gameDir);
const anchors = await serveApart(anchorDir);
const games = [{ name: 'game page', server: await serveApart(gameDir) }];
if (beforeDir !== undefined) games.push({ name: `before (${beforeDir})`, server: await serveApart(beforeDir) });
try {
  for (const engine of engines) {
    const browser = await launch(engine);
    try {
      console.log(`== ${engine} ${await browser.version()}: ${runs} fresh contexts of each page, interleaved`);
      console.log(execFileSync('uptime', { encoding: 'utf8' }).trim());
      const bare = [];
      const video = [];
      for (const game of games) game.seen = { firstPaint: [], toFirstFrame: [], requested: [], firstByte: [], fetched: [], compiled: [], ready: [] };
      for (let run = 0; run < runs; ++run) {
        bare.push((await visit(browser, anchors.origin, '/', {})).firstPaint);
        const anchor = await visit(browser, anchors.origin, '/video.html', { click: true });
        video.push(anchor.firstFrame - anchor.clickAt);
        for (const { server, seen: page } of games) {
          const seen = await visit(browser, server.origin, '/', { click: true, module: true });
          page.firstPaint.push(seen.firstPaint);
          page.toFirstFrame.push(seen.firstFrame - seen.clickAt);
          for (const [name, time] of Object.entries(seen.module)) if (time !== undefined) page[name].push(time);
        }
      }
      console.log(`bare page: first paint ${range(bare)}`);
      console.log(`bare <video>: start click -> first intro frame ${range(video)}`);
      for (const { name, seen: page } of games) {
        const paint = median(page.firstPaint);
        console.log(`${name}: first paint ${range(page.firstPaint)}`);
        console.log(`  module fetch: request sent ${range(page.requested)}, first byte ${range(page.firstByte)}, last byte ${range(page.fetched)}`);
        console.log(`  module compiled ${range(page.compiled)}; ready (instantiated, runtime started) ${range(page.ready)}`);
        console.log(`  start click (at first paint) -> first intro frame ${range(page.toFirstFrame)}`);
        console.log(`  goals, differences of the medians: first paint - bare page ${(paint - median(bare)).toFixed(1)} ms (<= 20); `
          + `module ready - first paint ${(median(page.ready) - paint).toFixed(1)} ms (<= 30); `
          + `click -> intro frame - bare <video> ${(median(page.toFirstFrame) - median(video)).toFixed(1)} ms (<= 40)`);
        // The same, run by run: each difference is of visits made one right after the other, which
        // a machine whose load changes from second to second disturbs less.
        const paired = (values, anchors) => median(values.map((value, run) => value - anchors[run]).filter(Number.isFinite)).toFixed(1);
        console.log(`  goals, medians of the runs' differences: first paint - bare page ${paired(page.firstPaint, bare)} ms; `
          + `module ready - first paint ${paired(page.ready, page.firstPaint)} ms; `
          + `click -> intro frame - bare <video> ${paired(page.toFirstFrame, video)} ms`);
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  await anchors.close();
  for (const game of games) await game.server.close();
  rmSync(anchorDir, { recursive: true, force: true });
}
