// The shipped page on a phone, by taps (see issue 33). Held upright, the page asks in Russian to
// turn the phone, and says nothing of the kind held sideways or on a laptop. Held sideways
// (844×390), a whole game: at every phase each text on the screen is drawn at 12 CSS px at least
// and each target the player can tap is 24 CSS px at least on each side, hit wherever it is
// tapped, and apart from every other (measured in the DOM); where the browser allows it
// (Chromium), the start asks for the whole screen, and a refusal is harmless. At the result a
// reload shows the game's code on the start screen, kept on the device; a damaged value kept there
// is ignored.
//   node phone.test.mjs BROWSER GAME_DIR
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { launch } from '../browser.mjs';
import { serveFolder } from '../../../web/serve-game.mjs';

const [browserName, gameDir] = process.argv.slice(2);
const server = await serveFolder(gameDir);
const browser = await launch(browserName);
const phoneUpright = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const phoneSideways = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

async function open(viewport) {
  const page = await browser.newPage();
  const faults = [];
  page.on('pageerror', (error) => faults.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') faults.push(message.text());
  });
  await page.setViewport(viewport);
  await page.goto(server.origin + '/', { waitUntil: 'load' });
  // The window is made once the module has come, behind the start screen.
  await page.waitForSelector('#Frame3', { timeout: 60_000 });
  return { page, faults };
}

const turnNote = (page) => page.evaluate(() => {
  const note = document.querySelector('.turn-note');
  if (note === null || !note.checkVisibility()) return null;
  const box = note.getBoundingClientRect();
  return { text: note.textContent, top: box.top, width: box.width };
});

async function tap(page, id) {
  const at = await page.evaluate((name) => {
    const box = document.getElementById(name).getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, id);
  await page.touchscreen.tap(at.x, at.y);
}

// What the screen holds that is too small: every text shown, at the size it is drawn, and every
// target a tap can reach (Command1, SKIP, the answers), by its box and by where a tap lands.
function tooSmall(page) {
  return page.evaluate(() => {
    const form = document.getElementById('Form1');
    const scale = form.getBoundingClientRect().width / form.offsetWidth;
    const problems = [];
    const name = (element) => element.id || element.className || element.tagName;
    for (const element of document.querySelectorAll('body *')) {
      if (!element.checkVisibility()) continue;
      // A live region kept for screen readers is not drawn: one pixel, clipped away.
      const box = element.getBoundingClientRect();
      if (box.width <= 1 && box.height <= 1) continue;
      const text = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== '')
        || (element instanceof HTMLInputElement && element.value !== '');
      if (!text) continue;
      const drawn = parseFloat(getComputedStyle(element).fontSize) * (form.contains(element) ? scale : 1);
      if (drawn < 11.99) problems.push(`the text of ${name(element)} is ${drawn.toFixed(2)} px`);
    }
    const targets = ['Command1', 'Label4', ...Array.from({ length: 16 }, (_, code) => `Image1(${code})`)]
      .map((id) => document.getElementById(id))
      .filter((element) => element.checkVisibility() && element.closest('[inert]') === null);
    const boxes = targets.map((element) => element.getBoundingClientRect());
    targets.forEach((element, index) => {
      const box = boxes[index];
      if (box.width < 23.99 || box.height < 23.99) problems.push(`${element.id} is ${box.width.toFixed(2)} × ${box.height.toFixed(2)} px`);
      for (const [x, y] of [[box.left + 1, box.top + 1], [box.right - 1, box.top + 1], [box.left + 1, box.bottom - 1], [box.right - 1, box.bottom - 1]]) {
        const hit = document.elementFromPoint(x, y);
        if (hit === null || !element.contains(hit)) problems.push(`a tap at ${x.toFixed(1)}, ${y.toFixed(1)} misses ${element.id} for ${hit === null ? 'nothing' : name(hit)}`);
      }
      boxes.forEach((other, at) => {
        if (at > index && box.left < other.right && other.left < box.right && box.top < other.bottom && other.top < box.bottom)
          problems.push(`${element.id} overlaps ${targets[at].id}`);
      });
    });
    return { problems, targets: targets.map((element) => element.id), scale };
  });
}

// The phase of the game the screen shows.
const phaseOf = (page) => page.evaluate(() => {
  const shown = (id) => document.getElementById(id)?.checkVisibility() === true;
  if (shown('Text1')) return 'result';
  if (shown('Label4')) return 'intro';
  if (shown('Frame1')) return 'answers';
  if (shown('Command1')) return 'question';
  return 'between';
});

test('an upright phone asks to be turned; sideways or on a laptop, nothing is asked', async () => {
  const { page, faults } = await open(phoneUpright);
  const upright = await turnNote(page);
  assert.ok(upright !== null, 'the note is shown upright');
  assert.match(upright.text, /^Поверните телефон горизонтально/);
  assert.equal(upright.top, 0);
  assert.equal(upright.width, 390);
  // It stays while the game plays upright, and lets every tap through to the start.
  await page.touchscreen.tap(195, 30);
  await page.waitForFunction(() => document.getElementById('start-screen') === null, { timeout: 30_000, polling: 50 });
  assert.ok((await turnNote(page)) !== null, 'the note stays in play');
  await page.setViewport(phoneSideways);
  assert.equal(await turnNote(page), null, 'sideways: no note');
  await page.setViewport({ width: 1366, height: 768 });
  assert.equal(await turnNote(page), null, 'on a laptop: no note');
  // Turned and moved to another screen, the pictures are chosen anew for the new width and density,
  // and a load of the old choice is dropped: Firefox reports each such load that its service worker
  // answered as failed. What matters is that every picture is then drawn.
  await page.waitForFunction(() => [...document.querySelectorAll('img')].every((image) => image.currentSrc === '' || (image.complete && image.naturalWidth > 0)),
    { timeout: 30_000, polling: 100 });
  const droppedLoad = /^Failed to load ‘[^’]*\/figures\/figure-\d\d(@2x)?\.png’\. A ServiceWorker intercepted the request and encountered an unexpected error\.$/;
  assert.deepEqual(faults.filter((fault) => !droppedLoad.test(fault)), []);
  await page.close();
});

// The sizes are the page's own arithmetic from the layout, the same in every engine, and the game
// plays in real time: one engine's whole game proves them, and spares the tests a minute and a half.
const oneEnginesGame = browserName === 'chromium' ? false : 'Chromium\'s whole game by taps measures the same sizes';
test('sideways, a whole game by taps keeps every text and target at its minimum; a reload at the result shows the code', { skip: oneEnginesGame }, async () => {
  const { page, faults } = await open(phoneSideways);
  assert.deepEqual(await page.evaluate(() => [getComputedStyle(document.documentElement).overscrollBehaviorY, getComputedStyle(document.body).overscrollBehaviorY]),
    ['none', 'none'], 'no pull-to-refresh');
  const start = await tooSmall(page);
  assert.deepEqual(start.problems, [], 'the start screen');
  await page.touchscreen.tap(422, 195);
  await page.waitForFunction(() => document.getElementById('start-screen') === null, { timeout: 30_000, polling: 50 });
  if (browserName === 'chromium') {
    // A phone's browser that allows it plays in the whole screen (the orientation's lock is refused here, harmlessly).
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement, { timeout: 10_000, polling: 50 });
  }
  const measured = new Map();
  const deadline = performance.now() + 180_000;
  for (;;) {
    assert.ok(performance.now() < deadline, 'the game ends within three minutes');
    const phase = await phaseOf(page);
    if (!measured.has(phase) && phase !== 'between') {
      const found = await tooSmall(page);
      assert.ok(found.scale < 0.7, 'the window is drawn small: ' + found.scale);
      measured.set(phase, found.targets);
      assert.deepEqual(found.problems, [], phase);
    }
    if (phase === 'result') break;
    if (phase === 'intro') await tap(page, 'Label4');
    else if (phase === 'answers') await tap(page, 'Image1(0)');
    else if (phase === 'question') await tap(page, 'Command1');
    else await page.waitForFunction(() => ['Text1', 'Frame1', 'Command1'].some((id) => document.getElementById(id).checkVisibility()), { timeout: 30_000, polling: 50 });
  }
  assert.deepEqual([...measured.keys()].sort(), ['answers', 'intro', 'question', 'result']);
  assert.deepEqual(measured.get('intro'), ['Label4']);
  assert.equal(measured.get('answers').length, 16, 'the sixteen answers are measured');

  // The result is kept on the device; a reload shows its code on the start screen.
  const code = await page.$eval('#Text1', (box) => box.value);
  const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('brindova-last-result')));
  const today = await page.evaluate(() => {
    const now = new Date();
    return `${String(now.getDate()).padStart(2, '0')}.${String(now.getMonth() + 1).padStart(2, '0')}.${now.getFullYear()}`;
  });
  assert.equal(kept.code, code);
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('#Frame3', { timeout: 60_000 });
  const shown = await page.evaluate(() => {
    const panel = document.querySelector('.study-panel');
    return { shown: panel?.checkVisibility() === true, text: panel?.textContent, code: panel?.querySelector('input')?.value, start: document.getElementById('start-screen') !== null };
  });
  assert.deepEqual({ shown: shown.shown, code: shown.code, start: shown.start }, { shown: true, code, start: true });
  assert.ok(shown.text.includes(today + ', ' + kept.time), shown.text);
  assert.deepEqual((await tooSmall(page)).problems, [], 'the start screen with the last result');
  // The start takes the panel away: it would lie over SKIP.
  await page.touchscreen.tap(422, 100);
  await page.waitForFunction(() => document.getElementById('start-screen') === null, { timeout: 30_000, polling: 50 });
  assert.equal(await page.evaluate(() => document.querySelector('.study-panel').checkVisibility()), false, 'the panel goes at the start');

  // A damaged or foreign value is ignored: no panel, no fault.
  for (const damaged of ['{"code":', '["J23DW-61TBR-0R182-FDSS8-3F4R1"]', '{"code":"<b>J23DW</b>","date":"2026-12-14","time":"21:05"}',
    '{"code":"J23DW-61TBR-0R182-FDSS8-3F4R1","date":"2026-02-30","time":"21:05"}']) {
    await page.evaluate((value) => localStorage.setItem('brindova-last-result', value), damaged);
    await page.reload({ waitUntil: 'load' });
    await page.waitForSelector('#Frame3', { timeout: 60_000 });
    assert.equal(await page.evaluate(() => document.querySelector('.study-panel')), null, damaged);
  }
  assert.deepEqual(faults, []);
  await page.close();
});

test.after(async () => {
  await browser.close();
  await server.close();
});
