// The collector's page against brindova-code, in one headless browser (the first argument:
// chromium, firefox or webkit; in WebKit the page's own log of requests is not heard, and the
// server's log alone shows that nothing is asked after the load). Needs BRINDOVA_CODE_TOOL (the native brindova-code) and
// BRINDOVA_COLLECTOR_DIR (where the built collector.html is).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, readFileSync, writeFileSync, openSync, writeSync, closeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveFolder } from '../../../web/serve-game.mjs';
import { launch, openCollector, waitForPhase, chooseFiles } from '../browser.mjs';
import { newKey, makeCodeSet, mixedLines, writeMixedFile, cleanLines, tool, random } from './codes.mjs';

const browserName = process.argv[2] ?? 'chromium';
const toolPath = process.env.BRINDOVA_CODE_TOOL;
const pageDir = process.env.BRINDOVA_COLLECTOR_DIR;
if (!toolPath || !pageDir) throw new Error('set BRINDOVA_CODE_TOOL and BRINDOVA_COLLECTOR_DIR');

let dir, server, browser, files;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'brindova-collector-'));
  const keyFile = newKey(toolPath, join(dir, 'collector.key'));
  const otherKeyFile = newKey(toolPath, join(dir, 'other.key'));
  const codes = makeCodeSet(toolPath, { keyFile, otherKeyFile });
  files = {
    keyFile,
    mixed: writeMixedFile(join(dir, 'mixed.txt'), mixedLines(codes, { lines: 10_000 })),
    small: writeMixedFile(join(dir, 'small.txt'), cleanLines(codes, 50)),
    notAKey: join(dir, 'not-a-key.txt'),
  };
  writeFileSync(files.notAKey, 'это не ключ\n');
  server = await serveFolder(pageDir);
  browser = await launch(browserName);
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

function nativeDecode(args, keyFile = '') {
  const run = (json) => tool(toolPath, ['decode', ...(json ? ['--json'] : []), ...args], { keyFile });
  const json = run(true);
  const csv = run(false);
  const numbers = json.stderr.match(/\d+/g).map(Number);
  // "N codes: a signed, b unsigned, c unsigned-refused, d damaged, e not-authentic, f unverifiable; g duplicates"
  return { json: json.stdout.toString(), csv: csv.stdout.toString(), counts: numbers.slice(1, 8) };
}

async function open() {
  return openCollector(browser, `${server.origin}/collector.html`);
}

async function decodeInPage(page, { keyFile, acceptUnsigned = false, codeFiles }) {
  if (keyFile) {
    await chooseFiles(page, '#key-file', [keyFile]);
    await page.waitForSelector('#key-status.ok');
    if (acceptUnsigned) await page.click('#accept-unsigned');
  }
  await chooseFiles(page, '#code-files', codeFiles);
  await page.click('#decode');
  return waitForPhase(page, ['done', 'failed', 'cancelled']);
}

const exported = (page, format) => page.evaluate((f) => window.brindovaCollector.exportText(f), format);
const networkRequests = (requests) => requests.filter((r) => !/^(blob|data):/.test(r.url));

const runs = [
  { name: 'without a key', key: false, acceptUnsigned: false, args: [] },
  { name: 'with the key', key: true, acceptUnsigned: false, args: [] },
  { name: 'with the key, unsigned codes accepted', key: true, acceptUnsigned: true, args: ['--accept-unsigned'] },
].filter((run) => browserName === 'chromium' || !run.acceptUnsigned)
  // WebKit over WebDriver carries each answer as JSON, some three times slower here: one keyed run.
  .filter((run) => browserName !== 'webkit' || run.key);

for (const run of runs) {
  test(`a mixed file decoded ${run.name} gives brindova-code's rows and summary, and no request after load`, async () => {
    const native = nativeDecode([...run.args, '--file', files.mixed], run.key ? files.keyFile : '');
    // The file must hold every verdict the decoder gives in this setting, and the faults it names.
    const nativeRows = JSON.parse(native.json);
    const statuses = new Set(nativeRows.map((row) => row.status));
    const expected = run.key
      ? ['signed', 'not-authentic', 'damaged', run.acceptUnsigned ? 'unsigned' : 'unsigned-refused']
      : ['unsigned', 'unverifiable', 'damaged', 'not-authentic'];
    for (const status of expected) assert.ok(statuses.has(status), `the mixed file has no ${status} code`);
    const reasons = nativeRows.map((row) => row.reason).join('\n');
    const faults = ['damaged or mistyped', 'too short', 'older version', 'another version of the coder', 'tag does not match'];
    faults.push(run.key ? 'not made with this key' : 'no key to check it');
    for (const fault of faults)
      assert.ok(reasons.includes(fault), `the mixed file has no code that is "${fault}"`);
    assert.ok(nativeRows.length >= 5000 && nativeRows.some((row) => row.duplicate_of !== null));

    const { page, requests } = await open();
    // It decodes under a policy that lets no code be made from strings.
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
    assert.doesNotMatch(policy, /'unsafe-eval'/);
    const served = server.requests.length;
    const loaded = networkRequests(requests).length;
    const state = await decodeInPage(page, { keyFile: run.key && files.keyFile, acceptUnsigned: run.acceptUnsigned, codeFiles: [files.mixed] });
    assert.equal(state.phase, 'done', state.notices.join('\n'));
    assert.deepEqual(state.counts, native.counts);
    assert.equal(state.rows, nativeRows.length);
    // The table holds the tool's rows, and the downloads are the tool's output byte for byte.
    const pageRows = (await page.evaluate(() => window.brindovaCollector.rows())).map(({ n, source, ...row }) => row);
    assert.deepEqual(pageRows, nativeRows);
    assert.equal(await exported(page, 'json'), native.json);
    assert.ok(native.csv.startsWith('\ufeff'), "the tool's CSV begins with its byte-order mark");
    assert.equal(await exported(page, 'csv'), native.csv);
    const firstShown = await page.$$eval('#rows tr[data-n] td.code', (cells) => cells.slice(0, 3).map((td) => td.textContent));
    assert.deepEqual(firstShown, nativeRows.slice(0, 3).map((row) => row.code));
    // Downloading is no request either; the files are the tool's bytes, the CSV's byte-order mark kept.
    await page.evaluate(() => {
      const make = URL.createObjectURL;
      window.downloaded = [];
      URL.createObjectURL = (blob) => {
        window.downloaded.push(blob);
        return make.call(URL, blob);
      };
    });
    await page.click('#download-csv');
    await page.click('#download-json');
    await page.waitForFunction(() => window.downloaded.length === 2);
    const downloaded = await page.evaluate(() => Promise.all(window.downloaded.map(async (blob) => Array.from(new Uint8Array(await blob.arrayBuffer())))));
    assert.ok(Buffer.from(downloaded[0]).equals(Buffer.from(native.csv)), 'the CSV downloaded is not the tool\'s');
    assert.ok(Buffer.from(downloaded[1]).equals(Buffer.from(native.json)), 'the JSON downloaded is not the tool\'s');
    assert.deepEqual(networkRequests(requests).slice(loaded), [], 'the page made a request after it had loaded');
    assert.equal(server.requests.length, served, 'the server was asked something after the page had loaded');
    assert.equal(await page.evaluate(() => localStorage.length), 0, 'the page stored something without being asked');
    await page.close();
  });
}

test('pasted text and a dropped file are one collection, as brindova-code reads two files', async () => {
  const pasted = readFileSync(files.small, 'utf8').split('\n').slice(0, 20).join('\n'); // no line end at its end
  const dropped = readFileSync(files.mixed, 'utf8').split('\n').slice(0, 200).join('\n') + '\n';
  writeFileSync(join(dir, 'pasted.txt'), pasted);
  writeFileSync(join(dir, 'dropped.txt'), dropped);
  const native = nativeDecode(['--file', join(dir, 'pasted.txt'), '--file', join(dir, 'dropped.txt')]);
  const { page } = await open();
  await page.$eval('#pasted', (area, text) => { area.value = text; }, pasted);
  await page.evaluate((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'dropped.txt', { type: 'text/plain' }));
    document.querySelector('#drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, dropped);
  assert.match(await page.$eval('#file-list', (list) => list.textContent), /dropped\.txt/);
  await page.click('#decode');
  const state = await waitForPhase(page, ['done', 'failed']);
  assert.deepEqual(state.counts, native.counts);
  assert.equal(await exported(page, 'json'), native.json);
  await page.close();
});

test('the key is kept in the browser only when the collector asks, where the page says, and forgotten on request', async () => {
  const { page, requests } = await open();
  await chooseFiles(page, '#key-file', [files.notAKey]);
  await page.waitForSelector('#key-status.fault');
  assert.match(await page.$eval('#key-status', (p) => p.textContent), /не файл ключа/);
  await chooseFiles(page, '#key-file', [files.keyFile]);
  await page.waitForSelector('#key-status.ok');
  assert.equal(await page.evaluate(() => localStorage.length), 0);
  await page.click('#remember-key');
  await page.waitForSelector('#remember-note:not([hidden])');
  const note = await page.$eval('#remember-note', (p) => p.textContent);
  assert.match(note, /localStorage/);
  assert.match(note, /brindova-collector-key/);
  assert.ok(await page.evaluate(() => localStorage.getItem('brindova-collector-key')));
  // A new visit finds it, and "Забыть ключ" removes it.
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="yes"]');
  await page.waitForSelector('#key-status.ok');
  await page.click('#forget-key');
  assert.equal(await page.evaluate(() => localStorage.length), 0);
  assert.deepEqual(networkRequests(requests).filter((r) => !r.url.endsWith('/collector.html')), []);
  await page.close();
});

test('a damaged remembered key is forgotten with a message, and the page starts all the same', async () => {
  const { page } = await open();
  for (const damaged of ['{"name": "result.key", "te', '"just text"', '{"name": 7, "text": null}', '{"name": "a.key", "text": "not a key"}']) {
    await page.evaluate((value) => localStorage.setItem('brindova-collector-key', value), damaged);
    await page.reload({ waitUntil: 'load' });
    await page.waitForSelector('body[data-ready="yes"]', { timeout: 60_000 });
    const state = await page.evaluate(() => window.brindovaCollector.state());
    assert.equal(state.phase, 'ready', damaged);
    assert.equal(state.keyLoaded, false, damaged);
    assert.match(state.notices.join(' '), /сохранённый в этом браузере, повреждён и забыт/, damaged);
    assert.equal(await page.$eval('#decode', (button) => button.disabled), false, damaged);
    assert.equal(await page.evaluate(() => localStorage.length), 0, damaged);
  }
  await page.close();
});

test('a 50 MB binary file is refused with a clear message, and the text beside it is decoded', async () => {
  const binary = join(dir, 'photos.bin');
  const rnd = random(11);
  const file = openSync(binary, 'w');
  const block = Buffer.alloc(1 << 20);
  for (let i = 0; i < 50; ++i) {
    for (let j = 0; j < block.length; j += 4) block.writeUInt32LE(Math.floor(rnd() * 2 ** 32), j);
    writeSync(file, block);
  }
  closeSync(file);
  const native = nativeDecode(['--file', files.small]);
  const { page } = await open();
  const state = await decodeInPage(page, { codeFiles: [binary, files.small] });
  rmSync(binary);
  assert.equal(state.phase, 'done');
  assert.equal(state.notices.length, 1);
  assert.match(state.notices[0], /«photos\.bin» \(50\.0 МБ\) — не текст/);
  assert.match(await page.$eval('#notices', (div) => div.textContent), /Файл пропущен/);
  assert.deepEqual(state.counts, native.counts);
  await page.close();
});

test('a long decoding can be cancelled, and the next one runs', async () => {
  const { page } = await open();
  // Some 30 MB of codes: far more than a cancel needs to arrive.
  const big = writeMixedFile(join(dir, 'big.txt'), cleanLines({ unsigned: ['G23D4-K0CV0-02196-Z261Z-E4RN8'], signed: [] }, 800_000));
  await chooseFiles(page, '#code-files', [big]);
  await page.click('#decode');
  await page.waitForFunction(() => document.querySelector('#progress').value > 0, { polling: 20 });
  await page.click('#cancel');
  const state = await waitForPhase(page, ['cancelled', 'done', 'failed']);
  assert.equal(state.phase, 'cancelled');
  assert.equal(await page.$eval('#results', (section) => section.hidden), true);
  await page.$eval('#file-list button', (button) => button.click());
  await chooseFiles(page, '#code-files', [files.small]);
  await page.click('#decode');
  assert.equal((await waitForPhase(page, ['done', 'failed'])).rows, 50);
  await page.close();
});

test('the table sorts by a column, filters by status and shows duplicates only', async () => {
  const { page } = await open();
  const state = await decodeInPage(page, { codeFiles: [files.mixed] });
  const shownStatuses = () => page.$$eval('#rows td.status', (cells) => cells.map((td) => td.dataset.status));
  // Without the damaged ones.
  await page.click('#filters input[data-status="damaged"]');
  let now = await page.evaluate(() => window.brindovaCollector.state());
  assert.equal(now.shown, state.rows - state.counts[3]);
  assert.ok(!(await shownStatuses()).includes('damaged'));
  // By score, highest first: empty scores last.
  const scoreHeader = (await page.$$('#table thead th'))[4];
  await scoreHeader.click();
  await scoreHeader.click();
  assert.equal(await page.$eval('#table thead th:nth-child(5)', (th) => th.getAttribute('aria-sort')), 'descending');
  const scores = await page.$$eval('#rows tr[data-n] td:nth-child(5)', (cells) => cells.map((td) => td.textContent));
  const numbers = scores.filter(Boolean).map(Number);
  assert.ok(numbers.length > 10);
  assert.deepEqual(numbers, [...numbers].sort((a, b) => b - a));
  // Duplicates only: each shown row is marked, with the row it repeats.
  await page.click('#duplicates-only');
  now = await page.evaluate(() => window.brindovaCollector.state());
  assert.ok(now.shown > 0 && now.shown <= state.counts[6]);
  const marks = await page.$$eval('#rows tr[data-n]', (rows) => rows.map((tr) => [tr.className, tr.querySelector('.dup')?.textContent]));
  for (const [className, badge] of marks) {
    assert.equal(className, 'duplicate');
    assert.match(badge, /^повтор №\d+$/);
  }
  await page.close();
});

test('reasons and key faults are shown in Russian, the downloads keep the tool\'s words', async () => {
  const { page } = await open();
  const state = await decodeInPage(page, { keyFile: files.keyFile, codeFiles: [files.mixed] });
  assert.equal(state.phase, 'done');
  // Every reason the tool gives for this file, and the faults of stray characters of every kind.
  const reasons = new Set(JSON.parse(nativeDecode(['--file', files.mixed], files.keyFile).json).map((row) => row.reason));
  reasons.delete('');
  const stray = tool(toolPath, ['decode', '--json', '-'], { input: 'Аня: J23DW-61TBR-0R182-FDSЖ8-3F4R1\nБоря: J23DW-61TBR-0R182-FD€S8-3F4R1\n' });
  for (const row of JSON.parse(stray.stdout.toString())) reasons.add(row.reason);
  assert.ok(reasons.size >= 6, [...reasons].join('\n'));
  const shown = await page.evaluate((all) => all.map((reason) => window.brindovaCollector.reasonShown(reason)), [...reasons]);
  for (const [i, reason] of [...reasons].entries()) {
    assert.match(shown[i], /[а-яё]/i, reason);
    assert.doesNotMatch(shown[i], /\b(the|code|key|character)\b/, `${reason} → ${shown[i]}`);
  }
  // The table shows them so, and the JSON download as the tool wrote them.
  const reasonCells = await page.$$eval('#rows tr[data-n] td.reason', (cells) => cells.map((td) => td.textContent).filter(Boolean));
  assert.ok(reasonCells.length > 0 && reasonCells.every((text) => /[а-яё]/i.test(text) && !/\bthe\b/.test(text)), reasonCells.join('\n'));
  assert.match(await exported(page, 'json'), /"reason":"the code/);
  await page.close();
});

test('a key file is judged by the bytes it holds, as brindova-code judges it', async () => {
  const hex = readFileSync(files.keyFile, 'utf8').trim();
  const withMark = join(dir, 'with-mark.key');
  writeFileSync(withMark, Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(`${hex}\r\n`)]));
  const binary = join(dir, 'binary.key');
  // 32 bytes of which none is a blank, most not UTF-8: what a key of raw bytes looks like.
  writeFileSync(binary, Buffer.from(Array.from({ length: 32 }, (_, i) => 0x80 + ((i * 37) % 120))));
  const code = 'J23DW-61TBR-0R182-FDSS8-3F4R1';
  const { page } = await open();
  // The tool and the page agree: a byte-order mark before the digits is allowed.
  assert.equal(tool(toolPath, ['decode', code], { keyFile: withMark }).stderr.includes('key'), false);
  await chooseFiles(page, '#key-file', [withMark]);
  await page.waitForSelector('#key-status.ok');
  // A binary file: the count the page names is the count the tool names.
  const native = tool(toolPath, ['decode', code], { keyFile: binary });
  assert.notEqual(native.status, 0);
  const nativeCount = native.stderr.match(/not (\d+) characters/)?.[1];
  assert.ok(nativeCount, native.stderr);
  await chooseFiles(page, '#key-file', [binary]);
  await page.waitForSelector('#key-status.fault');
  const fault = await page.$eval('#key-status', (p) => p.textContent);
  assert.match(fault, new RegExp(`в файле ${nativeCount} знаков`), fault);
  assert.doesNotMatch(fault, /\b(a key must|hex digits)\b/);
  await page.close();
});

test('at 1366×768 every column is in view, «Забыть ключ» only with a key, one number format', async () => {
  const { page } = await open();
  await page.setViewport({ width: 1366, height: 768 });
  const visible = (selector) => page.$eval(selector, (element) => getComputedStyle(element).display !== 'none' && element.getClientRects().length > 0);
  assert.equal(await visible('#forget-key'), false, '«Забыть ключ» shows with no key chosen');
  // Two files, so that the line column also names its file: the widest table the page makes.
  const second = join(dir, 'second.txt');
  writeFileSync(second, readFileSync(files.small));
  const state = await decodeInPage(page, { keyFile: files.keyFile, codeFiles: [files.mixed, second] });
  assert.equal(state.phase, 'done');
  assert.equal(await visible('#forget-key'), true);
  const layout = await page.evaluate(() => {
    const scroll = document.querySelector('#table-scroll').getBoundingClientRect();
    const heads = [...document.querySelectorAll('#table thead th')].map((th) => {
      const box = th.getBoundingClientRect();
      return { title: th.textContent, left: box.left, right: box.right, width: box.width, scrollWidth: th.scrollWidth, clientWidth: th.clientWidth };
    });
    const table = document.querySelector('#table-scroll');
    return { scroll: { left: scroll.left, right: scroll.right }, heads, wide: table.scrollWidth > table.clientWidth, pageWide: document.documentElement.scrollWidth > window.innerWidth };
  });
  assert.equal(layout.wide, false, 'the table scrolls sideways');
  assert.equal(layout.pageWide, false, 'the page scrolls sideways');
  for (const head of layout.heads) {
    assert.ok(head.left >= layout.scroll.left && head.right <= layout.scroll.right + 0.5, `${head.title} is cut off`);
    assert.ok(head.scrollWidth <= head.clientWidth, `${head.title}'s title is cut`);
  }
  // The reason column has room for its words.
  assert.ok(layout.heads.at(-1).width >= 200, `the reason column is ${layout.heads.at(-1).width} px`);
  // Every count in the summary written alike: groups of digits split by the same space.
  const summary = await page.$eval('#summary', (p) => p.textContent);
  const numbers = summary.match(/\d[\d\s\u00a0\u202f]*\d|\d/g).map((n) => n.trim());
  const grouped = (n) => new Intl.NumberFormat('ru-RU').format(Number(n.replace(/\D/g, '')));
  for (const n of numbers) assert.equal(n, grouped(n), `«${n}» in «${summary}»`);
  await page.close();
});

// WebDriver runs no script of the test's before the page's own, so WebKit cannot watch the worker.
const noHookBeforeThePage = browserName === 'webkit' ? 'no script before the page\'s own over WebDriver' : false;
test('the decoder starts without a request, not even for its own data: URL (which the policy refuses)', { skip: noHookBeforeThePage }, async () => {
  const page = await browser.newPage();
  // Every worker the page starts runs a hook first that reports each fetch it makes.
  await page.evaluateOnNewDocument(() => {
    const Original = window.Worker;
    window.workerFetches = [];
    window.Worker = class extends Original {
      constructor(url, options) {
        const hook = `const plain = self.fetch; self.fetch = (...a) => { postMessage({ type: 'fetch seen', url: String(a[0]).slice(0, 40) }); return plain(...a); }; importScripts(${JSON.stringify(String(url))});`;
        super(URL.createObjectURL(new Blob([hook], { type: 'text/javascript' })), options);
        this.addEventListener('message', (event) => {
          if (event.data?.type === 'fetch seen') window.workerFetches.push(event.data.url);
        });
      }
    };
  });
  await page.goto(`${server.origin}/collector.html`, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="yes"]', { timeout: 60_000 });
  assert.equal(await page.evaluate(() => window.brindovaCollector.state().phase), 'ready');
  assert.deepEqual(await page.evaluate(() => window.workerFetches), []);
  await page.close();
});
