// The game's page as a screen reader and a keyboard meet it, in a headless browser: axe-core (from
// npm, web/package-lock.json) on every phase of a game, the start screen of the shipped page
// included, finds nothing serious or critical; the clock, the score and the countdown are read with
// their names, a new question is announced, and Tab is never swallowed: it moves through the
// controls the player can reach and out of the page, while the keys still play. See issue 33.
//   node accessibility.test.mjs BROWSER SEAM_DIR GAME_DIR
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from '../browser.mjs';
import { contentType, sendBytes, serveFolder } from '../../../web/serve-game.mjs';

const [browserName, seamDir, gameDir] = process.argv.slice(2);
const webPackage = join(dirname(fileURLToPath(import.meta.url)), '../../../web/package.json');
const axeSource = readFileSync(createRequire(webPackage).resolve('axe-core/axe.min.js'), 'utf8');

const seamServer = await serveFolder(seamDir);
const gameServer = await serveFolder(gameDir);
// The page at a study link, as the results server serves it: the game's folder under /play/TOKEN/.
const studyServer = await serveFolder(gameDir, 0, '127.0.0.1', {
  intercept: async ({ request, response, path, entry }) => {
    const found = /^\/play\/[A-Za-z0-9_-]{20,64}\/(.*)$/.exec(path);
    if (found === null) return false;
    const file = join(gameDir, found[1] === '' ? 'index.html' : found[1]);
    Object.assign(entry, await sendBytes(request, response, await readFile(file), contentType(file)));
    return true;
  },
});
const browser = await launch(browserName);

async function open(url, ready, viewport = { width: 800, height: 640 }) {
  const page = await browser.newPage();
  const faults = [];
  page.on('pageerror', (error) => faults.push(error.message));
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector(ready, { timeout: 60_000 });
  // axe is evaluated as the test's own script, which the page's policy does not govern.
  await page.evaluate(axeSource);
  return { page, faults };
}

// The findings of axe on the page as it stands, one line each: the serious and critical ones, and
// those of lesser weight that the page once had (content outside any landmark, a role its element
// may not take, a named control also marked as decoration).
async function axeFindings(page) {
  return page.evaluate(async () => {
    const watched = ['region', 'aria-allowed-role', 'presentation-role-conflict'];
    const results = await window.axe.run(document, { resultTypes: ['violations'] });
    return results.violations
      .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical' || watched.includes(violation.id))
      .map((violation) => `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
  });
}

// A control's role and accessible name as axe computes them.
const readAs = (page, id) => page.evaluate((controlId) => {
  window.axe.setup();
  try {
    const element = document.getElementById(controlId);
    return { role: window.axe.commons.aria.getRole(element), name: window.axe.commons.text.accessibleText(element) };
  } finally {
    window.axe.teardown();
  }
}, id);

// A control's fixed caption, as the one layout table has it.
const layoutCaption = (page, control) => page.evaluate((name) => window.brindovaSeam.brindova.windowLayout().places.find((place) => place.name === name).caption, control);

const seam = (page, script) => page.evaluate((text) => void window.brindovaSeam.play(text), script);
const shown = (page) => page.evaluate(() => [...window.brindovaSeam.shown]);

// Moves the page's clock on in steps of 10 ms until `reached` holds in the page, within `limit` ms.
async function advanceUntil(page, reached, limit) {
  const done = await page.evaluate((test, most) => {
    const holds = new Function('return ' + test);
    for (let spent = 0; spent <= most; spent += 10) {
      if (holds()) return true;
      window.brindovaSeam.advance(10);
    }
    return holds();
  }, reached, limit);
  assert.ok(done, 'not reached: ' + reached);
}

const questionShown = "!document.getElementById('Label1').hidden";
const figureShown = "[...document.querySelectorAll('.figure-box img')].some((image) => !image.hidden)";
const readyForQuestion = "window.brindovaSeam.shown.has('Command1')";
const answering = "window.brindovaSeam.shown.has('Frame1')";

// The text the page hands its polite live region: what a screen reader announces.
const announced = (page) => page.evaluate(() => {
  const regions = [...document.querySelectorAll('[aria-live="polite"], [role="status"]')]
    .filter((region) => region.closest('[inert]') === null && !region.closest('#Label2, #trueans'));
  return regions.map((region) => region.textContent).join('|');
});

async function everyPhase() {
  const { page, faults } = await open(seamServer.origin + '/seam.html', 'body[data-ready="yes"]');
  const findings = {};
  const check = async (phase) => {
    const found = await axeFindings(page);
    if (found.length > 0) findings[phase] = found;
  };
  await seam(page, 'load\nwait 2000');
  await check('intro');
  const read = { Label4: await readAs(page, 'Label4') };
  await seam(page, 'click Label4\nwait 1000');
  await check('countdown');
  read.Label3 = await readAs(page, 'Label3');
  await advanceUntil(page, figureShown, 6000);
  await check('figures');
  read.Label2 = await readAs(page, 'Label2');
  read.trueans = await readAs(page, 'trueans');
  await advanceUntil(page, readyForQuestion, 5000);
  await check('question button');
  read.Command1 = await readAs(page, 'Command1');
  // The question is announced as it comes, by a live region that was there before it.
  assert.equal(await announced(page), '', 'nothing announced before the first question');
  await seam(page, 'click Command1\nwait 10');
  await advanceUntil(page, answering, 400);
  await check('answers');
  const question = await page.evaluate(() => window.brindovaSeam.page.window.caption('Label1'));
  assert.ok(question.length > 10, 'a question: ' + question);
  assert.equal(await announced(page), question, 'the question is announced');
  // The next round's question replaces it.
  await seam(page, 'click Image1 0\nclick Image1 0\nclick Image1 0');
  await advanceUntil(page, readyForQuestion + ' && !' + answering, 10_000);
  await seam(page, 'click Command1\nwait 10');
  await advanceUntil(page, answering, 400);
  const next = await page.evaluate(() => window.brindovaSeam.page.window.caption('Label1'));
  assert.equal(await announced(page), next, 'the next question is announced');
  await seam(page, 'wait 90000');
  assert.ok((await shown(page)).includes('Text1'), 'the game is over');
  await check('result');
  assert.deepEqual(findings, {}, 'findings');
  // The buttons are called what they show, the layout's captions; the bare numbers by what they count.
  assert.deepEqual(read, {
    Label4: { role: 'button', name: await layoutCaption(page, 'Label4') },
    Label3: { role: 'timer', name: 'Обратный отсчёт до начала игры' },
    Label2: { role: 'timer', name: 'Осталось секунд' },
    trueans: { role: 'status', name: 'Счёт: правильно отвеченные раунды' },
    Command1: { role: 'button', name: await layoutCaption(page, 'Command1') },
  });
  assert.deepEqual(faults, []);
  await page.close();
}

// The shipped page's start screen, with its window made behind it, and at a study link, which asks
// the participant to confirm (its window waits for the session).
async function startScreen() {
  const screens = [[gameServer.origin + '/', '#Frame3'], [studyServer.origin + '/play/' + 'a'.repeat(24) + '/', '.study-confirmation']];
  for (const [url, ready] of screens) {
    const { page, faults } = await open(url, ready);
    assert.deepEqual(await axeFindings(page), [], 'findings on the start screen at ' + url);
    assert.deepEqual(faults, []);
    await page.close();
  }
  // The shipped start screen as a returning player sees it on a phone held upright: the last game's
  // code kept on the device, and the note that asks to turn the phone, both in the main landmark.
  // A visit of its own keeps the result, as a game would; the phone's visit comes after it (a
  // reload would cut the first visit's loads short, which Firefox reports as faults).
  const earlier = await open(gameServer.origin + '/', '#Frame3');
  await earlier.page.evaluate(() => localStorage.setItem('brindova-last-result', JSON.stringify({ code: 'J23DW-61TBR-0R182-FDSS8-3F4R1', date: '2026-12-14', time: '21:05' })));
  await earlier.page.close();
  const { page, faults } = await open(gameServer.origin + '/', '#Frame3', { width: 390, height: 844, isMobile: true, hasTouch: true });
  await page.waitForSelector('.turn-note', { visible: true, timeout: 60_000 });
  await page.waitForSelector('.study-panel', { visible: true, timeout: 60_000 });
  assert.deepEqual(await axeFindings(page), [], 'findings on an upright phone\'s start screen with the last result');
  assert.deepEqual(faults, []);
  await page.close();
}

// Tab's way through the page, from a button before the game to one after it (the browser's own
// controls, or the rest of a page the game is set in): the ids it stops at between them, and
// whether the page kept any Tab from the browser. Then Shift+Tab comes back to the last of them.
async function tabWalk(page) {
  await page.evaluate(() => {
    if (document.getElementById('before') === null) {
      const sentinel = (id) => Object.assign(document.createElement('button'), { id, textContent: id });
      document.body.prepend(sentinel('before'));
      document.body.append(sentinel('after'));
      window.addEventListener('keydown', (event) => {
        if (event.key === 'Tab' && event.defaultPrevented) window.tabKept = true;
      });
    }
    window.tabKept = false;
    document.getElementById('before').focus();
  });
  const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
  const stops = [];
  for (let step = 0; step < 8; ++step) {
    await page.keyboard.press('Tab');
    const id = await focused();
    if (id === 'after') break;
    stops.push(id);
  }
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  return { stops, back: await focused(), tabKept: await page.evaluate(() => window.tabKept) };
}

async function tabMovesOn() {
  const { page, faults } = await open(seamServer.origin + '/seam.html', 'body[data-ready="yes"]');
  const walks = {};
  await seam(page, 'load\nwait 2000');
  walks.intro = await tabWalk(page);
  // Space on SKIP, reached by Tab, skips the intro.
  await page.keyboard.press(' ');
  assert.ok(!(await shown(page)).includes('Frame3'), 'SKIP pressed by Space');
  walks.countdown = await tabWalk(page);
  await advanceUntil(page, readyForQuestion, 10_000);
  walks.question = await tabWalk(page);
  await page.keyboard.press('Enter');
  await advanceUntil(page, answering, 400);
  // In the answer grid Tab reaches the image in the white frame alone, wherever the arrows put it.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  walks.answers = await tabWalk(page);
  const answers = () => page.evaluate(() => window.brindovaSeam.trace.filter((line) => / event click Image1/.test(line)).length);
  const before = await answers();
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Enter');
  assert.equal((await answers()) - before, 1, 'the keys still answer after Tab');
  const answered = await page.evaluate(() => window.brindovaSeam.trace.findLast((line) => / event click Image1/.test(line)));
  assert.match(answered, / event click Image1\(1\)$/, 'the framed image answers');
  await seam(page, 'wait 90000');
  walks.result = await tabWalk(page);
  const one = (id) => ({ stops: [id], back: id, tabKept: false });
  assert.deepEqual(walks, {
    intro: one('Label4'),
    countdown: { stops: [], back: 'before', tabKept: false },
    question: one('Command1'),
    answers: one('Image1(5)'),
    result: one('Text1'),
  });
  assert.deepEqual(faults, []);
  await page.close();
}

try {
  await test('axe finds nothing serious or critical in any phase; the numbers are named and the questions announced', everyPhase);
  await test('axe finds nothing serious or critical on the shipped page\'s start screen, at a study link, and on an upright phone with the last result kept', startScreen);
  await test('Tab moves through the reachable controls and out of the page, and the keys still play', tabMovesOn);
} finally {
  await browser.close();
  await seamServer.close();
  await gameServer.close();
  await studyServer.close();
}
