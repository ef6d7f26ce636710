// Whole games on the game's page in a headless browser, by real input: one by mouse clicks, one
// by the keyboard alone, and one by taps on a phone-sized screen (touch pointers: CDP's touch
// events in Chromium, WebDriver BiDi's pointer actions of type "touch" in Firefox; WebKit over
// classic WebDriver has neither a touch screen nor a phone-sized window, see webdriver.mjs, and its
// whole game is the study's: here it checks the layout, the fault, the shipped page and the
// screenshots). The page's clock is
// its test seam's, moved on by the test, so a 90-second game takes a few seconds. At each phase
// the controls the page shows and their captions are those the game asked for; the result box,
// focused with its code selected, holds a code that the native brindova-code decodes to the score
// shown. Then the layout at scale 1 against the one table, the screenshots of each phase against
// the committed ones, a fault of the game, a resize, and the shipped page itself: its start
// screen, its real timers and its policy (its messages without scripts or WebAssembly:
// start-screen.test.mjs). See issue 24.
//   node page-play.test.mjs ENGINE SEAM_DIR GAME_DIR CODE_TOOL SCREENSHOT_DIR
// BRINDOVA_UPDATE_SCREENSHOTS=1 writes the screenshots instead of checking them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { engineArgument, launch } from '../browser.mjs';
import { serveFolder } from '../../../web/serve-game.mjs';

const [engine, seamDir, gameDir, codeTool, screenshotDir] = process.argv.slice(2);
const browserName = engineArgument(engine, 'node page-play.test.mjs ENGINE SEAM_DIR GAME_DIR CODE_TOOL SCREENSHOT_DIR');
// WebKit's whole game is the study's by the keyboard (study-play.test.mjs), which proves most: a
// game over WebDriver costs some 40 s of the CI's time even on the virtual clock, every step a
// request. It has no touch screen over WebDriver at all (see webdriver.mjs).
function skipGame(mode) {
  if (browserName !== 'webkit') return false;
  if (mode === 'touch') return 'no touch screen over WebDriver';
  return 'WebKit\'s whole game is the study\'s, by the keyboard';
}
const updating = process.env.BRINDOVA_UPDATE_SCREENSHOTS === '1';

const seamServer = await serveFolder(seamDir);
const gameServer = await serveFolder(gameDir);
const browser = await launch(browserName);

async function openSeam({ width = 800, height = 640, scale, touch = false } = {}) {
  const page = await browser.newPage();
  const faults = [];
  page.on('pageerror', (error) => faults.push(error.message));
  if (touch) await page.setViewport({ width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  else await page.setViewport({ width, height });
  await page.goto(seamServer.origin + '/seam.html' + (scale === undefined ? '' : '?scale=' + scale), { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="yes"]', { timeout: 60_000 });
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  return { page, faults };
}

// The page's view against the game's: the shown controls and the captions.
async function checkPhase(page, phase) {
  const view = await page.evaluate(() => {
    const seam = window.brindovaSeam;
    const window_ = seam.page.window;
    const captions = {};
    for (const label of ['Label1', 'Label2', 'Label3', 'trueans']) captions[label] = window_.caption(label);
    return {
      shownInPage: seam.shownInPage().sort(),
      shownByGame: [...seam.shown].sort(),
      captions,
      captionsByGame: Object.fromEntries(seam.captions),
      text1: window_.resultBox.value,
      text1ByGame: seam.text1,
    };
  });
  assert.deepEqual(view.shownInPage, view.shownByGame, phase + ': the shown controls');
  assert.deepEqual(view.captions, view.captionsByGame, phase + ': the captions');
  if (view.text1ByGame !== '') assert.equal(view.text1, view.text1ByGame, phase + ': the result box');
  return view;
}

const seamState = (page) => page.evaluate(() => ({ shown: [...window.brindovaSeam.shown], now: window.brindovaSeam.clock.now() }));

// Moves the page's clock on in steps until the game shows `control` (or hides it), within `limit` ms.
async function advanceUntil(page, control, shown, limit) {
  const reached = await page.evaluate((name, wanted, most) => {
    const seam = window.brindovaSeam;
    for (let spent = 0; spent <= most; spent += 10) {
      if (seam.shown.has(name) === wanted) return true;
      seam.advance(10);
    }
    return seam.shown.has(name) === wanted;
  }, control, shown, limit);
  return reached;
}

async function centreOf(page, selector) {
  return page.evaluate((id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, selector);
}

// The figure revealed in slot 0 this round: the code of the last picture copied into figure(0).
const firstFigure = (page) => page.evaluate(() => {
  const trace = window.brindovaSeam.trace;
  for (let i = trace.length - 1; i >= 0; --i) {
    const found = /picture figure\(0\) Picture(\d+)\(5\)/.exec(trace[i]);
    if (found) return Number(found[1]) - 1;
  }
  return 0;
});

const act = {
  async mouse(page, id) {
    const { x, y } = await centreOf(page, id);
    await page.mouse.click(x, y);
  },
  async touch(page, id) {
    const { x, y } = await centreOf(page, id);
    await page.touchscreen.tap(x, y);
  },
};

async function playWhole(mode) {
  const touch = mode === 'touch';
  const { page, faults } = await openSeam(touch ? { width: 390, height: 844, touch: true } : {});
  const press = async (id, key) => {
    if (mode === 'keyboard') await page.keyboard.press(key);
    else await act[mode](page, id);
  };
  // The kinds of pointer the page was pressed with: taps must come as touch, not as a mouse.
  await page.evaluate(() => {
    window.pointerKinds = new Set();
    document.addEventListener('pointerdown', (event) => window.pointerKinds.add(event.pointerType), true);
  });
  await page.evaluate(() => window.brindovaSeam.start());
  await checkPhase(page, mode + ' intro');
  if (touch) {
    // On a phone the window fills the screen's width; its box before scaling must not widen the
    // page, which a phone would then show zoomed out. See issue 24.
    const fit = await page.evaluate(() => ({ inner: window.innerWidth, width: document.getElementById('Form1').getBoundingClientRect().width }));
    assert.equal(fit.inner, 390);
    assert.ok(Math.abs(fit.width - 390) < 0.5, 'the window is ' + fit.width + ' px wide');
  }
  // The intro is skipped two seconds in, as the demo skips it: the game then starts at the demo's
  // time of day, and its first round is the demo's.
  await page.evaluate(() => window.brindovaSeam.advance(2000));
  await press('Label4', 'Escape');
  assert.ok(!(await seamState(page)).shown.includes('Frame3'), mode + ': the intro is skipped');
  await checkPhase(page, mode + ' countdown');
  for (const digit of ['3', '2', '1']) {
    await page.evaluate(() => window.brindovaSeam.advance(1000));
    assert.equal(await page.evaluate(() => window.brindovaSeam.page.window.caption('Label3')), digit);
  }
  await page.evaluate(() => window.brindovaSeam.advance(1000));
  await checkPhase(page, mode + ' game start');
  let rounds = 0;
  let answers = 0;
  let doubleTapped = false;
  while (!(await seamState(page)).shown.includes('Text1')) {
    if (!(await advanceUntil(page, 'Command1', true, 3000))) {
      await advanceUntil(page, 'Text1', true, 95_000);
      break;
    }
    if ((await seamState(page)).shown.includes('Frame3')) break;
    await checkPhase(page, mode + ' round ready');
    if (mode === 'keyboard') assert.equal(await page.evaluate(() => document.activeElement?.id), 'Command1', 'the button takes the focus');
    await press('Command1', ' ');
    assert.ok(await advanceUntil(page, 'Frame1', true, 400), mode + ': the answer grid appears');
    await checkPhase(page, mode + ' answering');
    ++rounds;
    const target = await firstFigure(page);
    if (mode === 'keyboard') {
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'Image1(0)', 'the first image takes the focus');
      for (let step = 0; step < Math.floor(target / 4); ++step) await page.keyboard.press('ArrowRight');
      for (let step = 0; step < target % 4; ++step) await page.keyboard.press('ArrowDown');
      const ring = await page.evaluate((code) => {
        const frame = document.querySelector('.focus-frame').getBoundingClientRect();
        const image = document.getElementById(`Image1(${code})`).getBoundingClientRect();
        return { around: frame.left < image.left && frame.right > image.right && frame.top < image.top && frame.bottom > image.bottom, focused: document.activeElement?.id };
      }, target);
      assert.ok(ring.around, 'the white frame rings the image');
      assert.equal(ring.focused, `Image1(${target})`);
    }
    for (let step = 0; step < 6 && (await seamState(page)).shown.includes('Frame1'); ++step) {
      if (touch && !doubleTapped) {
        // A double tap is two answers, and never a zoom. The first round is the demo's: the shapes
        // of the third and fourth figures, a square and then a triangle. A double tap on the blue square answers the first step rightly and the
        // second wrongly: two answers, the round lost.
        doubleTapped = true;
        assert.equal(rounds, 1);
        const clicks = () => page.evaluate(() => window.brindovaSeam.trace.filter((line) => / event click Image1/.test(line)).length);
        const before = await clicks();
        const { x, y } = await centreOf(page, 'Image1(1)');
        await page.touchscreen.tap(x, y);
        await page.touchscreen.tap(x, y);
        assert.equal((await clicks()) - before, 2, 'a double tap makes two answers');
        assert.equal(await page.evaluate(() => window.visualViewport.scale), 1, 'no zoom on a double tap');
        assert.ok(!(await seamState(page)).shown.includes('Frame1'), 'the second answer lost the round');
        answers += 2;
        continue;
      }
      await press(`Image1(${target})`, 'Enter');
      ++answers;
    }
    await advanceUntil(page, 'Frame1', false, 10);
  }
  assert.ok(await advanceUntil(page, 'Text1', true, 95_000), mode + ': the game ends');
  const end = await checkPhase(page, mode + ' result');
  const focus = await page.evaluate(() => {
    const box = document.activeElement;
    return { id: box?.id, start: box?.selectionStart, end: box?.selectionEnd, length: box?.value.length };
  });
  assert.deepEqual(focus, { id: 'Text1', start: 0, end: focus.length, length: focus.length }, 'the result box is focused with its code selected');
  const decoded = spawnSync(codeTool, ['decode', '--json', '--', end.text1], { encoding: 'utf8', env: { ...process.env, BRINDOVA_RESULT_KEY_FILE: '' } });
  const [row] = JSON.parse(decoded.stdout);
  assert.equal(row.status, 'unsigned', 'the page makes unsigned codes');
  assert.equal(String(row.score), end.captions.trueans, mode + ': the code carries the score shown');
  assert.ok(rounds >= 10 && answers >= rounds, `${mode}: ${rounds} rounds, ${answers} answers`);
  // A click no pointer makes (a screen reader's, element.click()) on what lies under the result
  // panel reaches nothing: the round stays where it came to rest beneath. See issue 33.
  await page.evaluate(() => window.brindovaSeam.advance(5000));
  const atRest = await seamState(page);
  const clicksSoFar = () => page.evaluate(() => window.brindovaSeam.trace.filter((line) => / event click/.test(line)).length);
  const clicked = await clicksSoFar();
  await page.evaluate(() => {
    for (const id of ['Command1', 'Label4', ...Array.from({ length: 16 }, (_, code) => `Image1(${code})`)]) document.getElementById(id).click();
  });
  await page.evaluate(() => window.brindovaSeam.advance(5000));
  assert.equal(await clicksSoFar(), clicked, mode + ': a click under the result panel reached the game');
  assert.deepEqual((await seamState(page)).shown, atRest.shown, mode + ': the game under the result panel changed');
  assert.equal(await page.evaluate(() => window.brindovaSeam.page.window.caption('trueans')), end.captions.trueans);
  // Everything under the panel is inert, so no key or screen reader reaches it either, and the
  // accessibility tree holds the panel alone: its result box, not the clock or the score beneath.
  const underThePanel = await page.evaluate(() => [...document.querySelectorAll('#Form1 [id]')]
    .filter((element) => !element.closest('#Frame3') && !element.closest('[inert]')).map((element) => element.id));
  assert.deepEqual(underThePanel, [], mode + ': not inert under the result panel');
  if (browserName === 'chromium') {
    const names = [];
    const gather = (node) => {
      if (node.name) names.push(node.name);
      for (const child of node.children ?? []) gather(child);
    };
    gather(await page.accessibility.snapshot({ root: await page.$('#Form1'), interestingOnly: false }));
    assert.deepEqual(names.filter((name) => name !== end.text1), ['Brindova', 'Код результата'], mode + ': the accessibility tree at the result');
  }
  if (mode !== 'keyboard') assert.deepEqual(await page.evaluate(() => [...window.pointerKinds]), [touch ? 'touch' : 'mouse'], mode + ': the pointers');
  assert.deepEqual(faults, []);
  await page.close();
  console.log(`${browserName} ${mode}: ${rounds} rounds, score ${row.score}, round ${row.round}`);
}

// Every control's rectangle at scale 1 is the table's; the figure boxes and answer images too.
async function checkLayout() {
  const { page } = await openSeam({ scale: 1 });
  const result = await page.evaluate(() => {
    const seam = window.brindovaSeam;
    const table = seam.brindova.windowLayout();
    const origin = document.getElementById('Form1').getBoundingClientRect();
    const windowRect = (element) => {
      const hidden = [];
      for (let e = element; e; e = e.parentElement) if (e.hidden) { hidden.push(e); e.hidden = false; }
      const box = element.getBoundingClientRect();
      for (const e of hidden) e.hidden = true;
      return { x: box.left - origin.left, y: box.top - origin.top, width: box.width, height: box.height };
    };
    const offset = (container) => (container === 'Form1' ? { x: 0, y: 0 } : table.places.find((place) => place.name === container).geometry);
    const wrong = [];
    const check = (name, element, rect, container) => {
      const at = offset(container);
      const want = { x: rect.x + at.x, y: rect.y + at.y, width: rect.width, height: rect.height };
      const got = windowRect(element);
      if (JSON.stringify(got) !== JSON.stringify(want)) wrong.push(`${name}: ${JSON.stringify(got)} for ${JSON.stringify(want)}`);
    };
    for (const place of table.places) check(place.name, document.getElementById(place.name), place.geometry, place.container);
    table.figureBoxes.forEach((rect, slot) => check(`figure(${slot})`, document.getElementById(`figure(${slot})`), rect, 'Form1'));
    table.answerImages.forEach((rect, code) => check(`Image1(${code})`, document.getElementById(`Image1(${code})`), rect, 'Frame1'));
    const form = windowRect(document.getElementById('Form1'));
    return { wrong, form, places: table.places.length };
  });
  assert.deepEqual(result.wrong, [], 'every rectangle as the table has it');
  assert.deepEqual(result.form, { x: 0, y: 0, width: 741, height: 597 });
  assert.equal(result.places, 13);
  await page.close();
}

// Compares two PNGs in the page: the share of pixels whose channels differ by more than 48.
async function differingShare(page, pngA, pngB) {
  return page.evaluate(async (a, b) => {
    const pixels = async (data) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, canvas.width, canvas.height);
    };
    const [first, second] = await Promise.all([pixels(a), pixels(b)]);
    if (first.width !== second.width || first.height !== second.height) return 1;
    let differing = 0;
    for (let i = 0; i < first.data.length; i += 4) {
      if (Math.max(Math.abs(first.data[i] - second.data[i]), Math.abs(first.data[i + 1] - second.data[i + 1]), Math.abs(first.data[i + 2] - second.data[i + 2])) > 48) ++differing;
    }
    return differing / (first.width * first.height);
  }, pngA.toString('base64'), pngB.toString('base64'));
}

// The screens of a game at scale 1, on the demo's first round, beside the desktop's.
async function checkScreens() {
  const { page } = await openSeam({ width: 741, height: 597, scale: 1 });
  const shots = {};
  const shoot = async (phase) => {
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    shots[phase] = Buffer.from(await page.screenshot({ type: 'png', clip: { x: 0, y: 0, width: 741, height: 597 } }));
  };
  await page.evaluate(() => window.brindovaSeam.play('load\nwait 2000'));
  await shoot('intro');
  await page.evaluate(() => window.brindovaSeam.play('click Label4\nwait 1000'));
  await shoot('countdown');
  await page.evaluate(() => window.brindovaSeam.play('wait 3000\nwait 720\nwait 300'));
  await shoot('round');
  await page.evaluate(() => window.brindovaSeam.play('click Command1\nwait 150'));
  // The keyboard's frame shows where the keys answer.
  await page.evaluate(() => document.getElementById('Image1(0)').focus());
  await shoot('answer');
  await page.evaluate(() => window.brindovaSeam.play('wait 90000'));
  await page.evaluate(() => window.brindovaSeam.page.window.resultBox.blur());
  await shoot('result');
  await page.close();
  const problems = [];
  for (const [phase, png] of Object.entries(shots)) {
    const file = join(screenshotDir, `web-${browserName}-${phase}.png`);
    if (updating || !existsSync(file)) {
      if (!updating) problems.push(`${file} is missing (BRINDOVA_UPDATE_SCREENSHOTS=1 writes it)`);
      else writeFileSync(file, png);
      continue;
    }
    const checker = await browser.newPage();
    const share = await differingShare(checker, png, readFileSync(file));
    await checker.close();
    // The result code differs from game to game: its glyphs are well under 1 % of the window.
    if (share > 0.01) problems.push(`${phase}: ${(share * 100).toFixed(2)} % of the pixels differ from ${file}`);
  }
  assert.deepEqual(problems, []);
}

// A fault of the game stops it with the desktop's message; a resize rescales and loses nothing.
async function checkFaultAndResize() {
  const { page } = await openSeam({ width: 800, height: 640 });
  await page.evaluate(() => window.brindovaSeam.play('load\nclick Label4\nwait 4000\nwait 500'));
  const before = await page.evaluate(() => window.brindovaSeam.trace.length);
  // A tall screen (MiniBrowser's window is no narrower than some 450 px).
  await page.setViewport({ width: 480, height: 844 });
  const fitted = await page.evaluate(() => {
    window.brindovaSeam.page.fit.fit();
    const box = document.getElementById('Form1').getBoundingClientRect();
    return { left: box.left, width: box.width, top: box.top, height: box.height };
  });
  assert.ok(Math.abs(fitted.width - 480) < 0.5 && Math.abs(fitted.left) < 0.5, 'a tall screen: the window fills the width');
  assert.ok(Math.abs(fitted.top - (844 - fitted.height) / 2) < 0.5, 'and is centred in the height');
  await page.setViewport({ width: 1600, height: 640 });
  const wide = await page.evaluate(() => {
    window.brindovaSeam.page.fit.fit();
    const box = document.getElementById('Form1').getBoundingClientRect();
    return { left: box.left, width: box.width, height: box.height };
  });
  assert.ok(Math.abs(wide.height - 640) < 0.5 && Math.abs(wide.left - (1600 - wide.width) / 2) < 0.5, 'a wide screen: the window fills the height, centred');
  const after = await page.evaluate(() => window.brindovaSeam.trace.length);
  assert.equal(after, before, 'a resize is no event of the game');
  await page.evaluate(() => window.brindovaSeam.advance(300));
  assert.ok((await page.evaluate(() => window.brindovaSeam.trace.length)) > after, 'the game goes on after the resize');

  // An event no window can make, as a broken page might hand it over.
  await page.evaluate(() => window.brindovaSeam.page.deliver('image1Click', 16));
  const fault = await page.evaluate(() => ({
    heading: document.querySelector('.fault-heading')?.textContent,
    text: document.querySelector('.fault-text')?.textContent,
    halted: window.brindovaSeam.page.isHalted,
    running: window.brindovaSeam.page.timers.nextDueTime(),
  }));
  assert.equal(fault.heading, 'Игра остановлена из-за ошибки:');
  assert.equal(fault.text, 'непредвиденная ошибка (the index of image1Click must be 0..15, not 16)');
  assert.equal(fault.halted, true);
  assert.equal(fault.running, undefined, 'every timer stopped');
  const frozen = await page.evaluate(() => window.brindovaSeam.trace.length);
  await page.evaluate(() => window.brindovaSeam.advance(5000));
  assert.equal(await page.evaluate(() => window.brindovaSeam.trace.length), frozen, 'the game takes no event after a fault');
  await page.close();
}

// The shipped page: its start screen in Russian, one click starts the game on the real clock
// (the silent players end the intro at once), its policy holds, and two tabs are two games.
async function checkShippedPage() {
  const open = async () => {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    // WebKit over WebDriver hears no console.
    if (browserName !== 'webkit') {
      page.on('console', (message) => {
        if (message.type() === 'error') problems.push(message.text());
      });
    }
    await page.setViewport({ width: 800, height: 640 });
    await page.goto(gameServer.origin + '/', { waitUntil: 'load' });
    await page.waitForSelector('.start-screen', { timeout: 60_000 });
    // The window is made once the module has loaded, behind the start screen.
    await page.waitForSelector('#Frame3', { timeout: 60_000 });
    return { page, problems };
  };
  const first = await open();
  const second = await open();
  assert.match(await first.page.$eval('.start-screen', (screen) => screen.textContent), /Нажмите .*чтобы начать/);
  // Input goes to the tab in front, as a player's does.
  await first.page.bringToFront();
  await first.page.click('.start-screen');
  await first.page.waitForFunction(() => document.getElementById('Label3') && !document.getElementById('Label3').hidden
    && document.getElementById('Frame3').hidden && document.getElementById('Label3').textContent === '3', { timeout: 30_000, polling: 50 });
  // The second tab has not started: its own game waits on its own start screen.
  assert.equal(await second.page.$eval('#Frame3', (panel) => panel.hidden), false);
  assert.ok(await second.page.$('.start-screen'));
  await second.page.bringToFront();
  await second.page.keyboard.press('Enter');
  await second.page.waitForFunction(() => document.getElementById('Frame3').hidden, { timeout: 30_000, polling: 50 });
  assert.deepEqual(first.problems, []);
  assert.deepEqual(second.problems, []);
  await first.page.close();
  await second.page.close();
}

try {
  await test('every rectangle at scale 1 as the layout\'s table has it', checkLayout);
  for (const mode of ['mouse', 'keyboard', 'touch'])
    await test(`a whole game by ${mode}`, { skip: skipGame(mode) }, () => playWhole(mode));
  await test('a fault stops the game with the desktop\'s message; a resize keeps the window fitted', checkFaultAndResize);
  await test('the shipped page starts on a click under its policy, and two tabs are two games', checkShippedPage);
  await test('the screenshots of each phase', checkScreens);
} finally {
  await browser.close();
  await seamServer.close();
  await gameServer.close();
}
