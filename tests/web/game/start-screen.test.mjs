// The game's start screen comes with the page, before any script has run, and keeps a click made
// before the script was there: the page served with its script held back shows the start screen,
// takes the player's click, and once the script comes the game starts (the intro, then SKIP and
// the countdown); a key then starts a second page as before. Without scripts (Chromium) the start
// screen shows the game's name and, in the prompt's place, the message that scripts are needed;
// without WebAssembly the start screen gives way to the message that says so. See issue 24.
//   node start-screen.test.mjs BROWSER GAME_DIR [SHOT_DIR]
// SHOT_DIR, when given, receives a screenshot of the start screen as first painted.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch } from '../browser.mjs';
import { sendBytes, serveFolder } from '../../../web/serve-game.mjs';

const [browserName, gameDir, shotDir] = process.argv.slice(2);
const game = await serveFolder(gameDir);
const browser = await launch(browserName);

// The game's folder served again, holding back `path` until released.
async function holdingBack(path) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  const asked = [];
  const server = await serveFolder(gameDir, 0, '127.0.0.1', {
    intercept: async ({ path: asking }) => {
      asked.push(asking);
      if (asking === path) await released;
      return false;
    },
  });
  return { origin: server.origin, asked, release, close: server.close };
}

async function startScreenView(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('start-screen');
    const shown = (selector) => {
      const found = document.querySelector(selector);
      if (found === null) return false;
      const box = found.getBoundingClientRect();
      return getComputedStyle(found).display !== 'none' && box.width > 0 && box.height > 0;
    };
    const cover = screen?.getBoundingClientRect();
    return {
      present: screen !== null,
      covers: cover !== undefined && cover.width === innerWidth && cover.height === innerHeight,
      title: screen?.querySelector('h1')?.textContent,
      prompt: shown('.start-prompt') ? document.querySelector('.start-prompt').textContent : null,
      noScriptMessage: shown('.start-noscript') ? document.querySelector('.start-noscript').textContent : null,
      catcherShown: shown('.start-catch'),
      phase: document.body.dataset.phase ?? null,
    };
  });
}

async function firstPaintAndEarlyClick() {
  const held = await holdingBack('/game.js');
  try {
    await earlyClick(held);
  } finally {
    held.release();
    await held.close();
  }
}

async function earlyClick(held) {
  const page = await browser.newPage();
  const faults = [];
  page.on('pageerror', (error) => faults.push(error.message));
  await page.setViewport({ width: 800, height: 640 });
  const loaded = page.goto(held.origin + '/', { waitUntil: 'load', timeout: 60_000 });
  // The start screen is there and painted while the page's script has not come. The page is asked
  // again while it replaces the blank one it was opened on (that frame goes away under the question).
  const deadline = performance.now() + 30_000;
  for (;;) {
    // (Not document.fonts.status: Firefox counts the fonts as loading until the document has
    // loaded, which the held script keeps it from. The start screen needs no web font.)
    const parsed = await page.evaluate((origin) => location.origin === origin && document.getElementById('page-message') !== null,
      held.origin).catch(() => false);
    if (parsed) break;
    assert.ok(performance.now() < deadline, 'the page is parsed within 30 s');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const before = await startScreenView(page);
  assert.equal(before.present, true, 'the start screen is in the page as served');
  assert.equal(before.covers, true, 'the start screen covers the viewport');
  assert.equal(before.title, 'Brindova');
  assert.match(before.prompt ?? '', /^Нажмите .*чтобы начать\.$/);
  assert.equal(before.noScriptMessage, null, 'scripts are on: no message that they are off');
  assert.equal(before.phase, null, 'the page\'s script has not run');
  // The module's download started with the page, not with its script.
  const askedBy = performance.now() + 30_000;
  while (!held.asked.includes('/brindova-web.wasm')) {
    assert.ok(performance.now() < askedBy, `the module was not asked for with the page: ${held.asked.join(' ')}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  if (shotDir) writeFileSync(join(shotDir, `start-screen-${browserName}.png`), await page.screenshot({ type: 'png' }));

  // The player clicks before the script is there: the click is kept.
  await page.mouse.click(400, 320);
  assert.equal((await startScreenView(page)).phase, null, 'still no script when the player clicked');
  held.release();
  await loaded;
  await page.waitForFunction(() => document.body.dataset.phase === 'playing' && document.getElementById('start-screen') === null,
    { timeout: 60_000, polling: 50 });
  // The intro plays, and SKIP goes on to the countdown as in any game.
  await page.waitForFunction(() => !document.getElementById('Frame3').hidden, { timeout: 30_000, polling: 50 });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.getElementById('Frame3').hidden && !document.getElementById('Label3').hidden,
    { timeout: 30_000, polling: 50 });
  // The countdown has begun (on a loaded machine it may have counted on by the time it is read).
  assert.match(await page.$eval('#Label3', (label) => label.textContent), /^[1-4]$/);
  assert.deepEqual(faults, []);
  await page.close();
  await held.close();
}

// Once the script has taken the screen over, a click or a key starts the game, and nothing
// before that does.
async function startsOnGesture(how) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 640 });
  await page.goto(game.origin + '/', { waitUntil: 'load' });
  await page.waitForSelector('#Frame3', { timeout: 60_000 });
  assert.equal(await page.evaluate(() => document.body.dataset.phase), 'start');
  assert.equal(await page.$eval('#Frame3', (panel) => panel.hidden), false);
  // The intro is asked for only from the player's gesture on.
  const introAsked = () => page.evaluate(() => /\/media\/intro\.webm$/.test(document.querySelector('video')?.getAttribute('src') ?? document.querySelector('video')?.currentSrc ?? ''));
  assert.equal(await introAsked(), false);
  if (how === 'key') await page.keyboard.press('Enter');
  else await page.mouse.click(100, 600);
  await page.waitForFunction(() => document.body.dataset.phase === 'playing' && document.getElementById('start-screen') === null,
    { timeout: 30_000, polling: 50 });
  assert.equal(await introAsked(), true, 'the intro plays');
  if (how === 'click') {
    // A reload waits for a gesture of its own: the browser must not bring back the checked
    // radio button of the last visit (Firefox restores a form's state on a reload).
    await page.reload({ waitUntil: 'load' });
    await page.waitForSelector('#Frame3', { timeout: 60_000 });
    assert.equal(await page.evaluate(() => document.body.dataset.phase), 'start', 'the reloaded page waits on its start screen');
    assert.equal(await introAsked(), false);
  }
  await page.close();
}

// Without scripts: the name and the description stand, and the message in the prompt's place.
async function withoutScripts() {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(game.origin + '/', { waitUntil: 'load' });
  const view = await startScreenView(page);
  assert.equal(view.present, true);
  assert.equal(view.title, 'Brindova');
  assert.equal(view.prompt, null, 'no prompt to start what cannot start');
  assert.equal(view.catcherShown, false);
  assert.match(view.noScriptMessage ?? '', /^Для игры нужен JavaScript/);
  await page.close();
}

// Without WebAssembly the start screen gives way to the message.
async function withoutWebAssembly() {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    delete globalThis.WebAssembly;
  });
  await page.goto(game.origin + '/', { waitUntil: 'load' });
  await page.waitForFunction(() => !document.getElementById('page-message').hidden, { timeout: 30_000, polling: 50 });
  assert.match(await page.$eval('#page-message', (message) => message.textContent), /WebAssembly/);
  assert.equal(await page.$('#start-screen'), null, 'the start screen has given way');
  assert.equal(await page.$eval('#page-message', (message) => getComputedStyle(message).display !== 'none' && message.getBoundingClientRect().height > 0), true);
  await page.close();
}

// The module compiles from its whole bytes where a server calls it another type than
// application/wasm (which the streaming compiler refuses), and a module that cannot be had gives
// way to the page's message.
async function moduleServedOtherwise() {
  const module = readFileSync(join(gameDir, 'brindova-web.wasm'));
  for (const [how, answer, ready] of [
    ['as application/octet-stream', (request, response) => sendBytes(request, response, module, 'application/octet-stream'), '#Frame3'],
    ['not at all (404)', (request, response) => response.writeHead(404, { 'content-type': 'text/plain' }).end('no such file'), '#page-message:not([hidden])'],
  ]) {
    const server = await serveFolder(gameDir, 0, '127.0.0.1', {
      intercept: async ({ request, response, path }) => {
        if (path !== '/brindova-web.wasm') return false;
        await answer(request, response);
        return true;
      },
    });
    const page = await browser.newPage();
    try {
      await page.goto(server.origin + '/', { waitUntil: 'load' });
      await page.waitForSelector(ready, { timeout: 60_000 });
      const view = await page.evaluate(() => ({ phase: document.body.dataset.phase ?? null, message: document.getElementById('page-message').textContent }));
      if (ready === '#Frame3') assert.equal(view.phase, 'start', `the module served ${how}: the window is made behind the start screen`);
      else assert.match(view.message, /^Игру не удалось загрузить: .*brindova-web\.wasm.*404/, `the module served ${how}`);
    } finally {
      await page.close();
      await server.close();
    }
  }
}

try {
  await test('the start screen comes with the first paint and keeps an early click', firstPaintAndEarlyClick);
  await test('the module compiles whatever type it is served as, and its absence is said', moduleServedOtherwise);
  for (const gesture of ['click', 'key'])
    await test(`the game starts on a ${gesture}`, () => startsOnGesture(gesture));
  // Puppeteer turns scripts off in Chromium only.
  await test('without scripts the start screen says the game needs them', { skip: browserName !== 'chromium' }, withoutScripts);
  await test('without WebAssembly the page says so', withoutWebAssembly);
} finally {
  await browser.close();
  await game.close();
}
