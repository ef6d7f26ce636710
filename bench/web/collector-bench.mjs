// Measures the collector's page beside brindova-code, in the same run: codes per second in the
// page's worker, and the time from "Расшифровать" to the table on screen, for 10,000 and 100,000
// codes; the native tool decodes the same files as the anchor.
// usage: node bench/web/collector-bench.mjs BRINDOVA_CODE COLLECTOR_DIR [chromium|firefox]...
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveFolder } from '../../web/serve-game.mjs';
import { launch, openCollector, waitForPhase, chooseFiles } from '../../tests/web/browser.mjs';
import { newKey, makeCodeSet, cleanLines, writeMixedFile, tool } from '../../tests/web/collector/codes.mjs';

const [toolPath, pageDir, ...browserNames] = process.argv.slice(2);
if (!toolPath || !pageDir) {
  console.error('usage: node bench/web/collector-bench.mjs BRINDOVA_CODE COLLECTOR_DIR [chromium|firefox]...');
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
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

for (const n of sizes) {
  const times = [];
  for (let i = 0; i < repeats; ++i) {
    const started = performance.now();
    const run = tool(toolPath, ['decode', '--accept-unsigned', '--file', files[n]], { keyFile });
    times.push(performance.now() - started);
    if (!/^brindova-code: \d+ codes/.test(run.stderr)) throw new Error(run.stderr);
  }
  results.push({ where: 'brindova-code (native, whole process)', codes: n, decodeMs: median(times), tableMs: null });
}

const server = await serveFolder(pageDir);
for (const name of browsers) {
  const browser = await launch(name);
  try {
    for (const n of sizes) {
      const decode = [];
      const table = [];
      for (let i = 0; i < repeats; ++i) {
        const { page } = await openCollector(browser, `${server.origin}/collector.html`);
        await page.setViewport({ width: 1280, height: 900 });
        await chooseFiles(page, '#key-file', [keyFile]);
        await page.waitForSelector('#key-status.ok');
        await page.click('#accept-unsigned');
        await chooseFiles(page, '#code-files', [files[n]]);
        await page.click('#decode');
        const state = await waitForPhase(page, ['done', 'failed'], 300_000);
        if (state.phase !== 'done' || state.rows !== n) throw new Error(`${name}: ${JSON.stringify(state)}`);
        decode.push(state.timings.decodeMs);
        table.push(state.timings.tableMs);
        await page.close();
      }
      results.push({ where: `page in ${name} (worker)`, codes: n, decodeMs: median(decode), tableMs: median(table) });
    }
  } finally {
    await browser.close();
  }
}
await server.close();
rmSync(dir, { recursive: true, force: true });

console.log(`median of ${repeats} runs each, on ${(await import('node:os')).cpus().length} cores`);
console.log('where'.padEnd(42), 'codes'.padStart(8), 'decode ms'.padStart(10), 'codes/s'.padStart(10), 'to table ms'.padStart(12));
for (const r of results)
  console.log(
    r.where.padEnd(42),
    String(r.codes).padStart(8),
    r.decodeMs.toFixed(0).padStart(10),
    Math.round((r.codes / r.decodeMs) * 1000).toString().padStart(10),
    (r.tableMs === null ? '—' : r.tableMs.toFixed(0)).padStart(12),
  );
