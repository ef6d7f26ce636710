// Measures the game's page in headless Chromium on the local server, and prints:
//  - navigation -> start screen in the page, and start click -> countdown shown (with the silent
//    players the intro ends at once), medians of fresh contexts;
//  - what a first visit downloads, gzip as the server sends it, by kind;
//  - reveal tick lateness p50 / p99 over a whole game (played by a player who answers 300 ms after
//    each chance), beside a bare chain of 30 ms setTimeout calls in the same page and run;
//  - processor time of the browser's processes during play and on the result panel.
//   node bench/web/page-bench.mjs [WEB_BUILD]      (default build-web)
import { readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { launch } from '../../web/tests/browser.mjs';
import { serveFolder } from '../../web/serve-game.mjs';

const web = process.argv[2] ?? 'build-web';
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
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

const game = await serveFolder(join(web, 'web/game'));
const bench = await serveFolder(join(web, 'bench/web/page'));
const browser = await launch('chromium');
try {
  console.log(`== The start (15 fresh contexts, cache off; load average ${load()})`);
  const toStartScreen = [];
  const toCountdown = [];
  let firstVisit = null;
  for (let run = 0; run < 15; ++run) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setCacheEnabled(false);
    const from = game.requests.length;
    await page.goto(game.origin + '/', { waitUntil: 'load' });
    await page.waitForFunction(() => performance.getEntriesByName('brindova-start-screen').length > 0, { polling: 'raf', timeout: 60_000 });
    toStartScreen.push(await page.evaluate(() => performance.getEntriesByName('brindova-start-screen')[0].startTime));
    await page.waitForSelector('#Frame3', { timeout: 60_000 });
    await page.evaluate(() => {
      const panel = document.getElementById('Frame3');
      new MutationObserver(() => {
        if (panel.hidden && window.countdownShownAt === undefined) requestAnimationFrame(() => (window.countdownShownAt = performance.now()));
      }).observe(panel, { attributes: true });
    });
    await page.click('.start-screen');
    await page.waitForFunction(() => window.countdownShownAt !== undefined, { polling: 50, timeout: 30_000 });
    toCountdown.push(await page.evaluate(() => window.countdownShownAt - performance.getEntriesByName('brindova-started')[0].startTime));
    // The figures are fetched with the first round: the whole first visit is counted there.
    await page.waitForFunction(() => !document.getElementById('Label2').hidden, { polling: 100, timeout: 30_000 });
    await page.waitForNetworkIdle({ idleTime: 300, timeout: 30_000 });
    if (firstVisit === null) firstVisit = game.requests.slice(from);
    await context.close();
  }
  console.log(`navigation -> start screen in the page: median ${median(toStartScreen).toFixed(1)} ms (${Math.min(...toStartScreen).toFixed(1)}-${Math.max(...toStartScreen).toFixed(1)})`);
  console.log(`start click -> countdown shown (silent players): median ${median(toCountdown).toFixed(1)} ms (${Math.min(...toCountdown).toFixed(1)}-${Math.max(...toCountdown).toFixed(1)})`);

  console.log('== What a first visit downloads (gzip as served), by kind');
  const kinds = { module: /\.wasm$|brindova-web\.js$/, script: /game\.js$/, page: /\.(html|css)$/, fonts: /\.ttf$/, pictures: /\.png$/, sounds: /\.mp3$/, intro: /\.webm$/ };
  const byKind = {};
  let total = 0;
  for (const request of firstVisit) {
    const kind = Object.keys(kinds).find((name) => kinds[name].test(request.url)) ?? 'other';
    byKind[kind] = (byKind[kind] ?? 0) + request.bytes;
    total += request.bytes;
  }
  for (const [kind, bytes] of Object.entries(byKind)) console.log(`${kind.padEnd(10)} ${String(bytes).padStart(9)} bytes`);
  console.log(`${'together'.padEnd(10)} ${String(total).padStart(9)} bytes in ${firstVisit.length} requests`);

  console.log(`== A whole game on the real clock (load average ${load()})`);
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
} finally {
  await browser.close();
  await game.close();
  await bench.close();
}
