// The results server's collector view of a study in one headless browser (the first argument:
// chromium or firefox): the collector's page's table, fed from the server's JSON download, sorted
// and filtered, and a study of many rows read whole while only the rows in view are in the page.
// Needs BRINDOVA_RESULTS (the native brindova-results) and BRINDOVA_VIEW_PAGE (the built game's
// page folder, which holds the view's script).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { launch } from '../browser.mjs';

const browserName = process.argv[2] ?? 'chromium';
const serverPath = process.env.BRINDOVA_RESULTS;
const pageDir = process.env.BRINDOVA_VIEW_PAGE;
if (!serverPath || !pageDir) throw new Error('set BRINDOVA_RESULTS and BRINDOVA_VIEW_PAGE');
// Rows of the big study: far more than a page could hold as elements.
const bigStudyRows = Number(process.env.BRINDOVA_VIEW_ROWS ?? 200_000);

let dir, server, origin, token, browser;

function run(args) {
  const done = spawnSync(serverPath, args, { encoding: 'utf8' });
  if (done.status !== 0) throw new Error(`${args.join(' ')}: ${done.stderr}`);
  return done.stdout;
}

// Rows put straight into the database, as the server would have stored them: every tenth refused
// (no code), the others verified with scores from 0 to 36.
function fillStudy(name, rows) {
  run(['study', 'create', '--data', dir, name, '--links', '1', '--runs-per-link', '0']);
  const sql = `
    PRAGMA foreign_keys=ON;
    BEGIN;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${rows})
    INSERT INTO sessions SELECT printf('${name}-%07d', i), l.id, i, 1765700000000 + i, printf('p%d', i), '', '', ''
      FROM n, links l JOIN studies s ON s.id = l.study_id WHERE s.name = '${name}';
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${rows})
    INSERT INTO results(session_id, study_id, received_at_ms, offset_minutes, verdict, reason, flags, result_text, code, log)
      SELECT printf('${name}-%07d', i), s.id, 1765700000000 + i * 1000, 180,
        CASE WHEN i % 10 = 0 THEN 'refused' ELSE 'verified' END,
        CASE WHEN i % 10 = 0 THEN 'early-tick' ELSE '' END, '',
        CASE WHEN i % 10 = 0 THEN '' ELSE printf('p: %d %d', i % 37, 1 + i % 5) END,
        CASE WHEN i % 10 = 0 THEN '' ELSE 'J23DW-61TBR-0R182-FDSS8-3F4R1' END, '{}'
      FROM n, studies s WHERE s.name = '${name}';
    COMMIT;`;
  const done = spawnSync('sqlite3', [join(dir, 'results.sqlite')], { input: sql, encoding: 'utf8' });
  if (done.status !== 0) throw new Error(done.stderr);
}

before(async () => {
  dir = join(mkdtempSync(join(tmpdir(), 'brindova-view-')), 'data');
  token = run(['init', '--data', dir]).trim().split('\n').at(-1);
  fillStudy('small', 120);
  fillStudy('big', bigStudyRows);
  server = spawn(serverPath, ['serve', '--data', dir, '--listen', '127.0.0.1:0', '--page', pageDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = createInterface({ input: server.stdout });
  for await (const line of lines) {
    const found = /serving on (http:\/\/[^/]+)\//.exec(line);
    if (found) {
      origin = found[1];
      break;
    }
  }
  browser = await launch(browserName);
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
  if (dir) rmSync(join(dir, '..'), { recursive: true, force: true });
});

async function openStudy(name) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  const faults = [];
  page.on('pageerror', (fault) => faults.push(String(fault)));
  // The browser's own asking for /favicon.ico is no fault of the page.
  page.on('console', (message) => message.type() === 'error' && !/favicon/.test(message.location()?.url ?? '') && faults.push(message.text()));
  await page.goto(`${origin}/collector/`);
  if (await page.$('input[name="token"]')) {
    await page.type('input[name="token"]', token);
    await Promise.all([page.waitForNavigation(), page.click('button')]);
  }
  await page.goto(`${origin}/collector/study?name=${name}`);
  await page.waitForFunction(() => document.body.dataset.rows, { timeout: 240_000, polling: 100 });
  assert.equal(await page.evaluate(() => document.body.dataset.rows), 'read', faults.join('\n'));
  return { page, faults };
}

const shownText = (page) => page.$eval('#shown', (p) => p.textContent);
const column = (page, index) =>
  page.$$eval(`#table tbody tr[data-n] td:nth-child(${index})`, (cells) => cells.map((td) => td.textContent));

test('a study\'s table sorts by a column and filters by status and by verdict, as on the collector\'s page', async () => {
  const { page, faults } = await openStudy('small');
  assert.match(await shownText(page), /Показаны все строки: 120\./);
  // The server's first rows are gone; the table is the collector's page's, with the server's columns after the code's.
  assert.equal(await page.$('#first-rows'), null);
  const titles = await page.$$eval('#table thead th', (cells) => cells.map((th) => th.textContent));
  assert.deepEqual(titles.slice(0, 10), ['№', 'Строка', 'Код', 'Статус', 'Очки', 'Раунд', 'Дата (UTC)', 'Повтор', 'Текст', 'Причина']);
  assert.ok(titles.includes('Вердикт') && titles.includes('Получен (UTC)'));
  // By score, highest first; empty scores (the refused rows) last.
  const score = titles.indexOf('Очки') + 1;
  await page.click(`#table thead th:nth-child(${score})`);
  await page.click(`#table thead th:nth-child(${score})`);
  const scores = (await column(page, score)).filter(Boolean).map(Number);
  assert.ok(scores.length > 10);
  assert.deepEqual(scores, [...scores].sort((a, b) => b - a));
  assert.equal(scores[0], 36);
  // Without the refused ones: 108 rows, none refused.
  await page.click('#verdict-filters input[data-verdict="refused"]');
  assert.match(await shownText(page), /Показано 108 из 120\./);
  const verdict = titles.indexOf('Вердикт') + 1;
  assert.ok((await column(page, verdict)).every((text) => text === 'проверен'));
  // And by the code's status: without the signed ones nothing of these is left.
  await page.click('#filters input[data-status="signed"]');
  assert.match(await shownText(page), /Показано 0 из 120\./);
  assert.deepEqual(faults, []);
  await page.close();
});

test(`a study of ${bigStudyRows.toLocaleString('en')} rows is read whole and shown a window at a time`, async () => {
  const { page, faults } = await openStudy('big');
  const state = await page.evaluate(() => ({
    shown: document.querySelector('#shown').textContent,
    elements: document.querySelectorAll('#table tbody tr').length,
  }));
  assert.equal(state.shown, `Показаны все строки: ${new Intl.NumberFormat('ru-RU').format(bigStudyRows)}.`);
  assert.ok(state.elements < 200, `${state.elements} rows in the page`);
  // Scrolled to the end, the last row is there, and still only a window of rows.
  await page.$eval('#table-scroll', (box) => box.scrollTo(0, box.scrollHeight));
  await page.waitForFunction((last) => document.querySelector(`#table tbody tr[data-n="${last}"]`), { timeout: 30_000 }, bigStudyRows);
  assert.ok((await page.$$('#table tbody tr')).length < 200);
  assert.deepEqual(faults, []);
  await page.close();
});
