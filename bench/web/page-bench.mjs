// Measures the game's page in headless Chromium on the local server, and prints:
//  - navigation -> start screen shown: when the start screen's text was first painted (the first
//    largest-contentful-paint entry inside the start screen, beside the first contentful paint,
//    and whether the start text was in the document by then), medians of fresh contexts and of
//    new tabs in the running browser, beside an anchor in the same run: a bare HTML page with the
//    same text, no style, fonts or script;
//  - start click -> first intro frame, with the real intro video (requestVideoFrameCallback: the
//    time the first frame was handed to the compositor), beside an anchor: a bare page that plays
//    the same intro.webm on a click; and SKIP (Escape) -> countdown shown;
//  - what a first visit downloads, gzip as the server sends it, by kind;
//  - reveal tick lateness p50 / p99 over a whole game (played by a player who answers 300 ms after
//    each chance), beside a bare chain of 30 ms setTimeout calls in the same page and run;
//  - processor time of the browser's processes during play and on the result panel;
//  - the machine's uptime line (its load) before each part, for the figures depend on it.
//   node bench/web/page-bench.mjs [WEB_BUILD] [--before GAME_DIR] [--runs N] [--start-only]
// (default build-web). --before measures a second build of the page (another folder like
// WEB_BUILD/web/game) beside this one, in the same run, the runs interleaved; --start-only leaves
// out the whole game (its two minutes).
import { readFileSync, readdirSync, rmSync } from 'node:fs';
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
const beforeDir = option('--before');
const runs = Number(option('--runs') ?? 15);
const startOnly = args.includes('--start-only');
if (startOnly) args.splice(args.indexOf('--start-only'), 1);
const web = args[0] ?? 'build-web';
const uptime = () => execFileSync('uptime', { encoding: 'utf8' }).trim();
const range = (values) => `median ${median(values).toFixed(1)} ms (${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)})`;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length % 2 ? sorted[(sorted.length - 1) / 2] : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
};
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

// The processor time (user + system, in seconds) of a process and all its descendants.
function cpuSeconds(rootPid) {
  const tick = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
  const children = new Map();
  const times = new Map();
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / tick);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  const walk = (pid) => {
    total += times.get(pid) ?? 0;
    for (const child of children.get(pid) ?? []) walk(child);
  };
  walk(rootPid);
  return total;
}

// The anchors, served the same way as the page (from a worker thread: serve-apart.mjs).
const anchorDir = writeAnchorPages(join(web, 'web/game'));

const pages = [{ name: 'anchor (bare page)', server: await serveApart(anchorDir), anchor: true }];
if (beforeDir !== undefined) pages.push({ name: 'before (' + beforeDir + ')', server: await serveApart(beforeDir) });
pages.push({ name: 'this build', server: await serveApart(join(web, 'web/game')) });
const bench = await serveApart(join(web, 'bench/web/page'));
const browser = await launch('chromium');

// Watches the page from before its first byte is parsed: the first contentful paint, the first
// paint of a text inside the start screen, when the start screen entered the document, the first
// click and key, and (once asked) the intro's first frame and the countdown.
const watch = () => {
  const seen = { fcp: undefined, startPainted: undefined, startInDocument: undefined };
  window.brindovaWatch = seen;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (entry.name === 'first-contentful-paint') seen.fcp ??= entry.startTime;
  }).observe({ type: 'paint', buffered: true });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.element?.closest?.('.start-screen')) seen.startPainted ??= entry.renderTime || entry.startTime;
    }
  }).observe({ type: 'largest-contentful-paint', buffered: true });
  new MutationObserver((_, observer) => {
    if (document.querySelector('.start-screen') === null) return;
    seen.startInDocument = performance.now();
    observer.disconnect();
  }).observe(document, { childList: true, subtree: true });
  addEventListener('click', (event) => (seen.clickAt ??= event.timeStamp), true);
  addEventListener('keydown', (event) => {
    if (event.key === 'Escape') seen.escapeAt ??= event.timeStamp;
  }, true);
};

// One fresh context: the start screen's paint, and, unless `paintOnly`, the intro's first frame
// from the start click and the countdown from SKIP. `inRunningBrowser`: a new tab of the browser's
// own context instead, as a player opens a link in the browser already open (Chromium keeps a
// renderer process ready there; a fresh context starts its own).
async function visit(entry, paintOnly, inRunningBrowser = false) {
  const context = inRunningBrowser ? browser.defaultBrowserContext() : await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setCacheEnabled(false);
  await page.setViewport({ width: 800, height: 640 });
  await page.evaluateOnNewDocument(watch);
  const from = (await entry.server.requests()).length;
  const url = entry.server.origin + (entry.anchor && !paintOnly ? '/video.html' : '/');
  await page.goto(url, { waitUntil: 'load' });
  const result = {};
  if (paintOnly || !entry.anchor) {
    await page.waitForFunction(() => window.brindovaWatch.startPainted !== undefined && window.brindovaWatch.fcp !== undefined, { polling: 'raf', timeout: 60_000 });
    Object.assign(result, await page.evaluate(() => window.brindovaWatch));
  }
  if (paintOnly) {
    await (inRunningBrowser ? page.close() : context.close());
    return result;
  }
  // The page is ready once the window is made (the module has loaded) behind the start screen.
  if (!entry.anchor) await page.waitForSelector('#Frame3', { timeout: 60_000 });
  await page.evaluate(() => {
    const video = document.querySelector('video');
    video.requestVideoFrameCallback((now, frame) => (window.brindovaWatch.firstFrame = frame.presentationTime));
  });
  await page.click('.start-screen');
  await page.waitForFunction(() => window.brindovaWatch.firstFrame !== undefined, { polling: 50, timeout: 30_000 });
  result.toFirstFrame = await page.evaluate(() => window.brindovaWatch.firstFrame - window.brindovaWatch.clickAt);
  if (!entry.anchor) {
    await page.evaluate(() => {
      const panel = document.getElementById('Frame3');
      new MutationObserver(() => {
        if (panel.hidden) requestAnimationFrame(() => (window.brindovaWatch.countdownAt ??= performance.now()));
      }).observe(panel, { attributes: true });
    });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.brindovaWatch.countdownAt !== undefined, { polling: 50, timeout: 30_000 });
    result.toCountdown = await page.evaluate(() => window.brindovaWatch.countdownAt - window.brindovaWatch.escapeAt);
    if (entry.firstVisit === undefined) {
      // The figures are fetched with the first round: the whole first visit is counted there.
      await page.waitForFunction(() => !document.getElementById('Label2').hidden, { polling: 100, timeout: 30_000 });
      await page.waitForNetworkIdle({ idleTime: 300, timeout: 30_000 });
      entry.firstVisit = (await entry.server.requests()).slice(from);
    }
  }
  await context.close();
  return result;
}

try {
  console.log(`== Navigation -> start screen shown (${runs} fresh contexts each, cache off, interleaved)`);
  console.log(uptime());
  for (const entry of pages) Object.assign(entry, { painted: [], fcp: [], late: 0, toFirstFrame: [], toCountdown: [] });
  for (let run = 0; run < runs; ++run) {
    for (const entry of pages) {
      const seen = await visit(entry, true);
      entry.painted.push(seen.startPainted);
      entry.fcp.push(seen.fcp);
      // The start text was not in the document when the page first painted something.
      if (!(seen.startInDocument <= seen.fcp)) ++entry.late;
    }
  }
  for (const entry of pages) {
    console.log(`${entry.name}: start text painted ${range(entry.painted)}; first contentful paint ${range(entry.fcp)}; `
      + `start text in the document at the first paint in ${runs - entry.late} of ${runs}`);
  }
  console.log(`== The same in a running browser (${runs} new tabs of its own context each, cache off, interleaved)`);
  for (const entry of pages) entry.paintedInRunningBrowser = [];
  for (let run = 0; run < runs; ++run) {
    for (const entry of pages) entry.paintedInRunningBrowser.push((await visit(entry, true, true)).startPainted);
  }
  for (const entry of pages) console.log(`${entry.name}: start text painted ${range(entry.paintedInRunningBrowser)}`);

  console.log(`== Start click -> first intro frame (the real intro.webm), SKIP (Escape) -> countdown shown (${runs} fresh contexts each)`);
  console.log(uptime());
  for (let run = 0; run < runs; ++run) {
    for (const entry of pages) {
      const seen = await visit(entry, false);
      entry.toFirstFrame.push(seen.toFirstFrame);
      if (seen.toCountdown !== undefined) entry.toCountdown.push(seen.toCountdown);
    }
  }
  for (const entry of pages) {
    console.log(`${entry.name}: start click -> first intro frame ${range(entry.toFirstFrame)}`
      + (entry.anchor ? ' (a bare <video> started by the click)' : `; SKIP -> countdown shown ${range(entry.toCountdown)}`));
  }

  for (const entry of pages.filter((page) => !page.anchor)) {
    console.log(`== What a first visit downloads (gzip as served), by kind: ${entry.name}`);
    const kinds = { module: /\.wasm$|brindova-web\.js$/, script: /game\.js$/, page: /\.(html|css)$/, fonts: /\.(ttf|woff2)$/, pictures: /\.png$/, sounds: /\.mp3$/, intro: /\.webm$/ };
    const byKind = {};
    let total = 0;
    for (const request of entry.firstVisit) {
      const kind = Object.keys(kinds).find((name) => kinds[name].test(request.url)) ?? 'other';
      byKind[kind] = (byKind[kind] ?? 0) + request.bytes;
      total += request.bytes;
    }
    for (const [kind, bytes] of Object.entries(byKind)) console.log(`${kind.padEnd(10)} ${String(bytes).padStart(9)} bytes`);
    console.log(`${'together'.padEnd(10)} ${String(total).padStart(9)} bytes in ${entry.firstVisit.length} requests`);
  }

  if (startOnly) throw 'done';
  console.log('== A whole game on the real clock');
  console.log(uptime());
  const page = await browser.newPage();
  await page.goto(bench.origin + '/page-bench.html', { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="yes"]', { timeout: 60_000 });
  const pid = browser.process().pid;
  await page.evaluate(() => window.brindovaBench.start());
  await page.waitForFunction(() => window.brindovaBench.shown.has('Label2'), { polling: 200, timeout: 30_000 });
  const playFrom = cpuSeconds(pid);
  const playStart = performance.now();
  await new Promise((done) => setTimeout(done, 20_000)); // a window of play to measure, not a wait for a state
  const playCpu = (cpuSeconds(pid) - playFrom) / ((performance.now() - playStart) / 1000);
  await page.waitForFunction(() => window.brindovaBench.shown.has('Text1'), { polling: 500, timeout: 120_000 });
  const resultFrom = cpuSeconds(pid);
  const resultStart = performance.now();
  await new Promise((done) => setTimeout(done, 10_000)); // a window of the result panel to measure
  const resultCpu = (cpuSeconds(pid) - resultFrom) / ((performance.now() - resultStart) / 1000);
  const { reveal, chain } = await page.evaluate(() => ({ reveal: window.brindovaBench.revealLateness, chain: window.brindovaBench.chainLateness }));
  console.log(`reveal ticks: ${reveal.length}, lateness p50 ${percentile(reveal, 50).toFixed(2)} ms, p99 ${percentile(reveal, 99).toFixed(2)} ms`);
  console.log(`bare 30 ms setTimeout chain: ${chain.length} links, lateness p50 ${percentile(chain, 50).toFixed(2)} ms, p99 ${percentile(chain, 99).toFixed(2)} ms`);
  console.log(`processor time of the browser's processes: ${(playCpu * 100).toFixed(1)} % during play, ${(resultCpu * 100).toFixed(1)} % on the result panel (of one core)`);
  await page.close();
  console.log(uptime());
} catch (stop) {
  if (stop !== 'done') throw stop;
} finally {
  await browser.close();
  for (const entry of pages) await entry.server.close();
  await bench.close();
  rmSync(anchorDir, { recursive: true, force: true });
}
