// Whole games through study links, the page served by the results server (brindova-results,
// started here on 127.0.0.1 with a port the OS picks, its data folder in the work folder): in
// Chromium and in WebKit (over WebDriver, tests/web/webdriver.mjs) by the keyboard and in Firefox
// by taps on a phone's screen; in Chromium (whose requests puppeteer cuts: classic WebDriver
// cannot hold back WebKit's) the network cut
// as the game ends and restored, and the page closed with its result unsent and opened again
// later. Each ends with the server's signed code on the page, which the native brindova-code
// decodes with the server's key to the score shown and the round of the page's own code, and exactly one verified row for its
// session in the export. On the shipped page a study link's start screen is the confirmation, and
// a used single-run link is refused with the server's Russian message and no game.
//
// The page is the study seam (study-seam.ts): the page's own start screen, study mode and game on
// a virtual clock. The server checks a game's length against its own clock between the session's
// opening and the log's arrival, so the test never lets the page's clock run ahead of the real
// time since the game started: a game takes its real length, and the five play at once.
//   node study-play.test.mjs STUDY_SEAM_DIR GAME_DIR RESULTS_TOOL CODE_TOOL WORK_DIR
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch } from '../browser.mjs';

const [seamDir, gameDir, resultsTool, codeTool, workDir] = process.argv.slice(2);
rmSync(workDir, { recursive: true, force: true });
mkdirSync(workDir, { recursive: true });
const screenshots = join(workDir, 'screenshots');
mkdirSync(screenshots);

// The page's texts as the study module holds them: the test reads them from its source.
const texts = await (async () => {
  const source = (await import('node:fs')).readFileSync(new URL('../../../web/game/study/StudyTexts.ts', import.meta.url), 'utf8');
  const found = {};
  for (const [, name, text] of source.matchAll(/^\s*(\w+): '([^']*)',$/gm)) found[name] = text;
  return found;
})();

const results = (...args) => {
  const run = spawnSync(resultsTool, args, { encoding: 'utf8' });
  assert.equal(run.status, 0, `brindova-results ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
};

// A data folder with one study, and its server on a port of the OS's choosing.
const servers = [];
async function startServer(name, page, studyArgs) {
  const data = join(workDir, name);
  results('init', '--data', data);
  const links = results('study', 'create', '--data', data, 'study', ...studyArgs).trim().split('\n')
    .map((line) => new URL(line.trim()).pathname);
  const server = spawn(resultsTool, ['serve', '--data', data, '--listen', '127.0.0.1:0', '--page', page], { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(server);
  const origin = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const found = /serving on (http:\/\/127\.0\.0\.1:\d+)\//.exec(out);
      if (found) resolve(found[1]);
    });
    server.on('exit', (status) => reject(new Error('the server ended with ' + status)));
  });
  return { data, origin, links };
}

function exportRows(data) {
  return JSON.parse(results('export', '--data', data, '--study', 'study', '--json'));
}

function decode(code, keyFile) {
  const run = spawnSync(codeTool, ['decode', '--json', '--', code], { encoding: 'utf8', env: { ...process.env, BRINDOVA_RESULT_KEY_FILE: keyFile } });
  return JSON.parse(run.stdout)[0];
}

const completionUrl = 'https://example.org/done?cc=C0DE';
const seamServer = await startServer('games', seamDir, ['--links', '5', '--runs-per-link', '1', '--completion-url', completionUrl]);
const shippedServer = await startServer('shipped', gameDir, ['--links', '1', '--runs-per-link', '1']);
const [chromium, firefox, webkit] = await Promise.all([launch('chromium'), launch('firefox'), launch('webkit')]);

// Each game in a browser context of its own: its own IndexedDB, as on a player's own device.
async function openLink(context, server, link, { touch = false, query = '' } = {}) {
  const page = await context.newPage();
  const faults = [];
  page.on('pageerror', (error) => faults.push(error.message));
  if (touch) await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  else await page.setViewport({ width: 800, height: 640 });
  await page.goto(server.origin + link + query, { waitUntil: 'load' });
  return { page, faults };
}

async function centreOf(page, id) {
  return page.evaluate((name) => {
    const box = document.getElementById(name).getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, id);
}

// Moves the page's clock on until the game shows (or hides) `control`, at most `limit` ms, and
// never more than a second ahead of the real time since the game started.
async function advanceUntil(page, control, shown, limit) {
  return page.evaluate(async (name, wanted, most) => {
    const seam = window.brindovaStudySeam;
    const lead = 1000;
    for (let spent = 0; spent <= most; spent += 10) {
      if (seam.shown.has(name) === wanted) return true;
      while (seam.clock.now() + 10 > performance.now() - seam.startedAt + lead) await new Promise((resolve) => setTimeout(resolve, 50));
      seam.advance(10);
    }
    return seam.shown.has(name) === wanted;
  }, control, shown, limit);
}

const shown = (page) => page.evaluate(() => [...window.brindovaStudySeam.shown]);
const view = (page) => page.evaluate(() => {
  const seam = window.brindovaStudySeam;
  const panel = document.querySelector('.study-panel');
  const link = panel?.querySelector('a.study-completion');
  return {
    code: seam.page.window.resultBox.value,
    gameCode: seam.gameText,
    score: seam.page.window.caption('trueans'),
    hidden: document.visibilityState === 'hidden',
    note: panel && !panel.hidden ? panel.querySelector('.study-note').textContent : null,
    completion: link && !link.hidden ? link.href : null,
  };
});
const pendingOnDevice = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const opening = indexedDB.open('brindova-study');
  opening.onsuccess = () => {
    const database = opening.result;
    if (!database.objectStoreNames.contains('pending-results')) return resolve([]);
    const request = database.transaction('pending-results').objectStore('pending-results').getAll();
    request.onsuccess = () => resolve(request.result.map((result) => result.session));
    request.onerror = () => reject(request.error);
  };
  opening.onerror = () => reject(opening.error);
}));

// Whether the study's panel is seen: nothing of the game or of the start screen lies over it.
const panelOnTop = (page) => page.evaluate(() => {
  const panel = document.querySelector('.study-panel');
  const box = panel.getBoundingClientRect();
  return box.height > 0 && [0.1, 0.5, 0.9].every((at) => panel.contains(document.elementFromPoint(box.left + box.width * at, box.top + box.height / 2)));
});

// Holds the page's results back (the request fails as with no network) while `cut.on`.
async function cutResults(page) {
  const cut = { on: true, refused: 0 };
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (request.isInterceptResolutionHandled()) return;
    if (cut.on && request.method() === 'POST' && new URL(request.url()).pathname === '/api/results') {
      ++cut.refused;
      void request.abort('internetdisconnected');
    } else {
      void request.continue();
    }
  });
  return cut;
}

// Each game by its name, settled once it plays.
const playing = {};
function started(name) {
  if (!(name in playing)) {
    let resolve;
    const promise = new Promise((done) => { resolve = done; });
    playing[name] = { promise, resolve };
  }
  return playing[name];
}

// Starts at the link's start screen and plays a whole game, by keys or by taps; the state at its end.
async function playWhole(page, mode, name) {
  await page.waitForSelector('body[data-ready="yes"]', { timeout: 60_000 });
  if (mode === 'keyboard') await page.keyboard.press('Enter');
  else await page.touchscreen.tap(195, 420);
  await page.waitForSelector('body[data-phase="playing"]', { timeout: 30_000 });
  started(name).resolve();
  await page.evaluate(() => { window.brindovaStudySeam.startedAt = performance.now(); });
  const press = async (id, key) => {
    if (mode === 'keyboard') await page.keyboard.press(key);
    else {
      const { x, y } = await centreOf(page, id);
      await page.touchscreen.tap(x, y);
    }
  };
  // The intro ends at once on the silent players; the countdown's four seconds, then the first round.
  assert.ok(await advanceUntil(page, 'Command1', true, 8000), name + ': the first round');
  let rounds = 0;
  while (!(await shown(page)).includes('Text1')) {
    if (!(await advanceUntil(page, 'Command1', true, 3000))) break;
    // The rounds go on under the result panel: the game is over once it shows.
    if ((await shown(page)).includes('Text1')) break;
    await press('Command1', ' ');
    assert.ok(await advanceUntil(page, 'Frame1', true, 400), name + ': the answer grid appears in round ' + (rounds + 1) + ' '
      + JSON.stringify(await page.evaluate(() => ({ focus: document.activeElement?.id, visibility: document.visibilityState, shown: [...window.brindovaStudySeam.shown] }))));
    ++rounds;
    for (let step = 0; step < 6 && (await shown(page)).includes('Frame1'); ++step) await press('Image1(0)', 'Enter');
    await advanceUntil(page, 'Frame1', false, 10);
  }
  assert.ok(await advanceUntil(page, 'Text1', true, 120_000), name + ': the game ends');
  assert.ok(rounds >= 3, `${name}: ${rounds} rounds`);
  return view(page);
}

// The page's code replaced by the server's; the panel says so, and shows the completion link.
async function expectSigned(page, name, unsigned, keyFile) {
  assert.equal(decode(unsigned.gameCode, '').status, 'unsigned', name + ': the page\'s own code');
  await page.waitForFunction(() => window.brindovaStudySeam.page.window.resultBox.value !== window.brindovaStudySeam.gameText,
    { timeout: 150_000, polling: 100 });
  const end = await view(page);
  assert.equal(end.note, texts.verified, name + ': the note');
  assert.equal(end.completion, completionUrl, name + ': the completion link');
  assert.ok(await panelOnTop(page), name + ': the panel is seen');
  const row = decode(end.code, keyFile);
  assert.equal(row.status, 'signed', name + ': ' + JSON.stringify(row));
  assert.equal(String(row.score), end.score, name + ': the score shown');
  assert.deepEqual([row.score, row.round], [decode(unsigned.gameCode, '').score, decode(unsigned.gameCode, '').round],
    name + ': the signed code carries the page\'s score and round');
  assert.deepEqual(await pendingOnDevice(page), [], name + ': nothing left on the device');
  return { ...end, row };
}

const keyFile = join(seamServer.data, 'result.key');
// Chromium by keys: signed at once.
async function keyboardGame() {
  const { page, faults } = await openLink(await chromium.createBrowserContext(), seamServer, seamServer.links[0], { query: '?pid=key-player&STUDY_ID=S1' });
  const end = await playWhole(page, 'keyboard', 'keyboard');
  const signed = await expectSigned(page, 'keyboard', end, keyFile);
  await page.screenshot({ path: join(screenshots, 'result-signed.png') });
  assert.deepEqual(faults, []);
  return { pid: 'key-player', code: signed.code };
}

// WebKit by keys: signed at once. (Its errors are heard from the page's load on: see webdriver.mjs.)
// Its browser starts once the other games play: on a loaded 2-core machine, MiniBrowser starting
// beside Firefox's start kept Firefox from its first tap for over 30 s.
async function webkitGame() {
  await Promise.all(['keyboard', 'touch', 'network cut', 'reopened'].map((name) => started(name).promise));
  const { page, faults } = await openLink(await webkit.createBrowserContext(), seamServer, seamServer.links[4], { query: '?pid=webkit-player' });
  await page.screenshot({ path: join(screenshots, 'webkit-start.png') });
  const end = await playWhole(page, 'keyboard', 'webkit');
  const signed = await expectSigned(page, 'webkit', end, keyFile);
  await page.screenshot({ path: join(screenshots, 'webkit-result-signed.png') });
  assert.deepEqual(faults, []);
  return { pid: 'webkit-player', code: signed.code };
}

// Firefox by taps on a phone: signed at once.
async function touchGame() {
  const { page, faults } = await openLink(await firefox.createBrowserContext(), seamServer, seamServer.links[1], { touch: true, query: '?PROLIFIC_PID=tap-player' });
  const end = await playWhole(page, 'touch', 'touch');
  const signed = await expectSigned(page, 'touch', end, keyFile);
  await page.screenshot({ path: join(screenshots, 'result-signed-phone.png') });
  assert.deepEqual(faults, []);
  return { pid: 'tap-player', code: signed.code };
}

// Chromium, the network cut as the game ends: the page's code with the note that it will be sent,
// kept on the device; then the network back, and the signed code.
async function cutGame() {
  const { page, faults } = await openLink(await chromium.createBrowserContext(), seamServer, seamServer.links[2], { query: '?pid=cut-player' });
  const cut = await cutResults(page);
  const end = await playWhole(page, 'keyboard', 'network cut');
  await page.waitForFunction((note) => document.querySelector('.study-panel .study-note')?.textContent === note,
    { timeout: 30_000, polling: 100 }, texts.waiting);
  const meanwhile = await view(page);
  assert.equal(meanwhile.code, meanwhile.gameCode, 'network cut: the page\'s own code meanwhile');
  assert.equal((await pendingOnDevice(page)).length, 1, 'network cut: the result kept on the device');
  await page.screenshot({ path: join(screenshots, 'result-waiting.png') });
  // A retry fails too before the network is back.
  const deadline = Date.now() + 30_000;
  while (cut.refused < 2) {
    assert.ok(Date.now() < deadline, 'network cut: the page retries');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  cut.on = false;
  const signed = await expectSigned(page, 'network cut', end, keyFile);
  assert.deepEqual(faults, []);
  return { pid: 'cut-player', code: signed.code };
}

// Chromium, the page closed while its result waits, and opened again later at the same link: the
// earlier game's signed code shown on the start screen; the link, used, opens no second game.
async function reopenedGame() {
  const link = seamServer.links[3];
  const device = await chromium.createBrowserContext();
  const { page } = await openLink(device, seamServer, link, { query: '?pid=reopen-player' });
  const cut = await cutResults(page);
  const end = await playWhole(page, 'keyboard', 'reopened');
  await page.waitForFunction((note) => document.querySelector('.study-panel .study-note')?.textContent === note,
    { timeout: 30_000, polling: 100 }, texts.waiting);
  assert.ok(cut.refused >= 1);
  await page.close();
  const again = await openLink(device, seamServer, link, { query: '?pid=reopen-player' });
  await again.page.waitForFunction((note) => document.querySelector('.study-panel .study-note')?.textContent.endsWith(note),
    { timeout: 60_000, polling: 100 }, texts.verified);
  const panel = await again.page.evaluate(() => ({
    code: document.querySelector('.study-panel input').value,
    completion: document.querySelector('.study-panel a.study-completion').href,
  }));
  assert.ok(await panelOnTop(again.page), 'reopened: the panel is seen over the start screen');
  await again.page.screenshot({ path: join(screenshots, 'earlier-result.png') });
  const row = decode(panel.code, keyFile);
  assert.equal(row.status, 'signed', 'reopened: ' + JSON.stringify(row));
  assert.equal(String(row.score), end.score, 'reopened: the score shown at the game\'s end');
  assert.equal(panel.completion, completionUrl);
  assert.deepEqual(await pendingOnDevice(again.page), [], 'reopened: nothing left on the device');
  assert.deepEqual(again.faults, []);
  return { pid: 'reopen-player', code: panel.code };
}

// The shipped page: the start screen at a study link confirms and opens nothing; the start opens
// the session; the link used, a second start is refused with the server's message and no game.
async function usedLink() {
  const link = shippedServer.links[0];
  const first = await openLink(chromium, shippedServer, link);
  await first.page.waitForSelector('.study-confirmation', { timeout: 30_000 });
  assert.equal(await first.page.$eval('.study-confirmation', (line) => line.textContent), texts.confirmation);
  await first.page.screenshot({ path: join(screenshots, 'start-screen.png') });
  assert.equal(exportRows(shippedServer.data).length, 0);
  await first.page.reload({ waitUntil: 'load' });
  await first.page.waitForSelector('.study-confirmation', { timeout: 30_000 });
  await first.page.keyboard.press('Enter');
  await first.page.waitForSelector('body[data-phase="playing"]', { timeout: 30_000 });
  assert.ok(await first.page.$('#Form1'), 'the game runs');
  await first.page.close();
  const second = await openLink(chromium, shippedServer, link);
  await second.page.waitForSelector('.study-confirmation', { timeout: 30_000 });
  await second.page.keyboard.press('Enter');
  await second.page.waitForSelector('#page-message:not([hidden])', { timeout: 30_000 });
  const refusal = await second.page.evaluate(() => ({
    message: document.getElementById('page-message').textContent,
    game: document.getElementById('Form1') !== null,
    phase: document.body.dataset.phase,
  }));
  // The server's own message for the link, as it answers anyone who asks.
  const asked = await fetch(shippedServer.origin + '/api/sessions', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ link: link.split('/').pop() }),
  });
  assert.equal(asked.status, 410);
  assert.equal(refusal.message, (await asked.json()).message);
  assert.match(refusal.message, /[а-яё]/i, 'a Russian message: ' + refusal.message);
  assert.ok(!refusal.game && refusal.phase !== 'playing', 'no game on a used link');
  await second.page.screenshot({ path: join(screenshots, 'link-used.png') });
  assert.deepEqual([...first.faults, ...second.faults], []);
  console.log('used link: ' + refusal.message);
}

try {
  const started = performance.now();
  const [keyboard, touch, cut, reopened, inWebKit] = await Promise.all([keyboardGame(), touchGame(), cutGame(), reopenedGame(), webkitGame(), usedLink()]);
  const games = [keyboard, touch, cut, reopened, inWebKit];
  // One verified row a session, with the participant's id and the code the page shows.
  const rows = exportRows(seamServer.data);
  assert.equal(rows.length, 5, JSON.stringify(rows));
  for (const game of games) {
    const row = rows.filter((r) => r.pid === game.pid || r.PROLIFIC_PID === game.pid);
    assert.equal(row.length, 1, game.pid + ': one row');
    assert.equal(row[0].verdict, 'verified', game.pid + ': ' + JSON.stringify(row[0]));
    const decoded = decode(game.code, keyFile);
    assert.deepEqual([row[0].score, row[0].round], [decoded.score, decoded.round], game.pid + ': the row\'s score and round are the code\'s');
  }
  assert.equal(new Set(rows.map((row) => row.session)).size, 5);
  assert.deepEqual(rows.filter((row) => row.pid === 'key-player').map((row) => row.STUDY_ID), ['S1'], 'the ids of the link\'s query');
  writeFileSync(join(workDir, 'export.json'), JSON.stringify(rows, null, 1));
  console.log(`five games through study links in ${Math.round((performance.now() - started) / 1000)} s: ` +
    games.map((game) => game.pid + ' ' + decode(game.code, keyFile).score).join(', '));
} finally {
  await Promise.allSettled([chromium.close(), firefox.close(), webkit.close()]);
  for (const server of servers) server.kill('SIGTERM');
}
