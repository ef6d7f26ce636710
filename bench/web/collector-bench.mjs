// Measures the collector's page beside brindova-code, in the same run: codes per second in the
// page's worker, and the time from "Расшифровать" to the table on screen, for 10,000 and 100,000
// codes; the native tool decodes the same files as the anchor. With --before DIR, the page of
// another build (a folder holding its collector.html) is measured too, its runs interleaved with
// this build's, so that both meet the machine's load alike.
// usage: node bench/web/collector-bench.mjs BRINDOVA_CODE COLLECTOR_DIR [--before DIR] [chromium|firefox]...
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveFolder } from '../../web/serve-game.mjs';
import { launch, openCollector, waitForPhase, chooseFiles } from '../../tests/web/browser.mjs';
import { newKey, makeCodeSet, cleanLines, writeMixedFile, tool } from '../../tests/web/collector/codes.mjs';

const [toolPath, pageDir, ...rest] = process.argv.slice(2);
const beforeAt = rest.indexOf('--before');
const beforeDir = beforeAt >= 0 ? rest[beforeAt + 1] : undefined;
const browserNames = beforeAt >= 0 ? rest.filter((_, i) => i !== beforeAt && i !== beforeAt + 1) : rest;
if (!toolPath || !pageDir || (beforeAt >= 0 && !beforeDir)) {
  console.error('usage: node bench/web/collector-bench.mjs BRINDOVA_CODE COLLECTOR_DIR [--before DIR] [chromium|firefox]...');
  process.exit(2);
}
const browsers = browserNames.length ? browserNames : ['chromium'];
const sizes = [10_000, 100_000];
const repeats = 3;

const dir = mkdtempSync(join(tmpdir(), 'brindova-collector-bench-'));
const keyFile = newKey(toolPath, join(dir, 'collector.key'));
const codes = makeCodeSet(toolPath, { keyFile, otherKeyFile: newKey(toolPath, join(dir, 'other.key')), results: 100 });
const files = Object.fromEntries(sizes.map((n) => [n, writeMixedFile(join(dir, `codes-${n}.txt`), cleanLines(codes, n))]));
const results = [];
const loadAtStart = (await import('node:os')).loadavg().map((l) => l.toFixed(1)).join(' ');
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// The native tool decodes the same file between the page's runs, so that the anchor meets the
// same load as the page.
function nativeMs(n) {
  const started = performance.now();
  const run = tool(toolPath, ['decode', '--accept-unsigned', '--file', files[n]], { keyFile });
  const ms = performance.now() - started;
  if (!/^brindova-code: \d+ codes/.test(run.stderr)) throw new Error(run.stderr);
  return ms;
}

const pages = [...(beforeDir ? [{ label: 'before', dir: beforeDir }] : []), { label: beforeDir ? 'now' : '', dir: pageDir }];
for (const page of pages) page.server = await serveFolder(page.dir);

// One decoding in a fresh tab: the worker's time, and «Расшифровать» to the table painted.
async function measure(browser, name, origin, n) {
  const { page } = await openCollector(browser, `${origin}/collector.html`);
  try {
    await page.setViewport({ width: 1280, height: 900 });
    await chooseFiles(page, '#key-file', [keyFile]);
    await page.waitForSelector('#key-status.ok');
    await page.click('#accept-unsigned');
    await chooseFiles(page, '#code-files', [files[n]]);
    await page.click('#decode');
    const state = await waitForPhase(page, ['done', 'failed'], 300_000);
    if (state.phase !== 'done' || state.rows !== n) throw new Error(`${name}: ${JSON.stringify(state)}`);
    return state.timings;
  } finally {
    await page.close();
  }
}

for (const name of browsers) {
  const browser = await launch(name);
  try {
    for (const n of sizes) {
      const times = pages.map(() => ({ decode: [], table: [] }));
      const native = [];
      for (let i = 0; i < repeats; ++i) {
        native.push(nativeMs(n));
        for (const [at, page] of pages.entries()) {
          const timings = await measure(browser, name, page.server.origin, n);
          times[at].decode.push(timings.decodeMs);
          times[at].table.push(timings.tableMs);
        }
      }
      results.push({ where: `brindova-code (native process), beside ${name}`, codes: n, decodeMs: median(native), tableMs: null });
      for (const [at, page] of pages.entries()) {
        const where = `page in ${name} (worker)${page.label ? `, ${page.label}` : ''}`;
        results.push({ where, codes: n, decodeMs: median(times[at].decode), tableMs: median(times[at].table) });
      }
    }
  } finally {
    await browser.close();
  }
}
for (const page of pages) await page.server.close();
rmSync(dir, { recursive: true, force: true });

const os = await import('node:os');
console.log(`median of ${repeats} runs each, on ${os.cpus().length} cores; load average before and after: ${loadAtStart} / ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
console.log('where'.padEnd(46), 'codes'.padStart(8), 'decode ms'.padStart(10), 'codes/s'.padStart(10), 'to table ms'.padStart(12));
for (const r of results)
  console.log(
    r.where.padEnd(46),
    String(r.codes).padStart(8),
    r.decodeMs.toFixed(0).padStart(10),
    Math.round((r.codes / r.decodeMs) * 1000).toString().padStart(10),
    (r.tableMs === null ? '—' : r.tableMs.toFixed(0)).padStart(12),
  );
