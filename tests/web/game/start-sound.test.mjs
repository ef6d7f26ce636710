// The start screen leaves the game sounding, under Chromium's own autoplay policy: a click or
// Enter starts the sound with the game; Escape, which Chromium does not count as a gesture,
// starts the game too (and a second Escape skips the intro), and the page says on screen that
// the sound waits, until the player's next key that counts starts it and takes the note away.
// See issue 24. The note covers no control of the window, SKIP above all, at the screens a
// player has: at 1366×768 it once dimmed SKIP. See issue 33.
//   node start-sound.test.mjs GAME_DIR
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { launch } from '../browser.mjs';
import { serveFolder } from '../../../web/serve-game.mjs';

const [gameDir] = process.argv.slice(2);
const server = await serveFolder(gameDir);
// Chromium's default autoplay policy (a page sounds only after a gesture in it), as a player's
// browser has it: no --autoplay-policy flag.
const browser = await launch('chromium');

// Reads the page without a gesture: puppeteer's own evaluate runs as one, and would let the page
// sound; CDP's Runtime.evaluate, as here, does not.
async function look(page, expression) {
  const session = page.brindovaSession ??= await page.createCDPSession();
  const { result, exceptionDetails } = await session.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false });
  if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
  return result.value;
}

async function until(page, expression, what) {
  const deadline = Date.now() + 30_000;
  while (!(await look(page, expression))) {
    if (Date.now() > deadline) throw new Error('waited 30 s for ' + what);
    await new Promise((next) => setTimeout(next, 50));
  }
}

// The shipped page, its audio contexts kept where the test can see them.
async function open({ width = 800, height = 640 } = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  // The page's own warnings (the browser's about the suspended context aside): "no sound" would
  // say the game plays silently.
  page.on('console', (message) => {
    if (message.text().startsWith('brindova:')) problems.push(message.text());
  });
  await page.evaluateOnNewDocument(() => {
    const Original = window.AudioContext;
    window.brindovaContexts = [];
    window.AudioContext = class extends Original {
      constructor(...options) {
        super(...options);
        window.brindovaContexts.push(this);
      }
    };
  });
  await page.setViewport({ width, height });
  await page.goto(server.origin + '/', { waitUntil: 'load' });
  await page.bringToFront();
  await until(page, "document.querySelector('.start-screen') !== null && document.getElementById('Frame3') !== null", 'the start screen and the window');
  // Behind the start screen the window is inert: no screen reader reaches SKIP there. See issue 33.
  assert.equal(await look(page, "document.getElementById('Form1').inert"), true, 'the window behind the start screen');
  return { page, problems };
}

const started = (page) => until(page, "document.body.dataset.phase === 'playing' && window.brindovaContexts.length === 1", 'the game to start');
const soundState = (page) => look(page, `({
  context: window.brindovaContexts[0].state,
  everActivated: navigator.userActivation.hasBeenActive,
  note: document.querySelector('.sound-waits')?.textContent ?? null,
  intro: !document.getElementById('Frame3').hidden,
})`);
// The window's shown controls that the note lies over (the intro's panel and picture aside).
const underTheNote = (page) => look(page, `(() => {
  const note = document.querySelector('.sound-waits').getBoundingClientRect();
  const meets = (box) => box.left < note.right && note.left < box.right && box.top < note.bottom && note.top < box.bottom;
  return [...document.querySelectorAll('#Form1 [id]')]
    .filter((control) => !['Frame3', 'MediaPlayer1'].includes(control.id) && control.checkVisibility() && meets(control.getBoundingClientRect()))
    .map((control) => control.id);
})()`);
const sounding = (page) => until(page, "window.brindovaContexts[0].state === 'running'", 'the sound to start');

try {
  for (const [how, act] of [['a click', (page) => page.mouse.click(400, 320)], ['Enter', (page) => page.keyboard.press('Enter')]]) await test(`${how} starts the game sounding`, async () => {
    const { page, problems } = await open();
    await act(page);
    await started(page);
    await sounding(page);
    assert.equal((await soundState(page)).note, null, `${how}: no note`);
    assert.deepEqual(problems, []);
    await page.close();
  });

  await test('the note that the sound waits covers no control of the window, at the screens a player has', async () => {
    for (const [width, height] of [[1366, 768], [1024, 768], [1920, 1080], [844, 390], [390, 844]]) {
      const { page } = await open({ width, height });
      await page.keyboard.press('Escape');
      await started(page);
      assert.equal(await look(page, "document.getElementById('Form1').inert"), false, 'the window once started');
      assert.deepEqual(await underTheNote(page), [], `${width}×${height}: the note covers a control in the intro`);
      await page.keyboard.press('Escape');
      await until(page, "document.getElementById('Frame3').hidden", 'the intro to be skipped');
      // The countdown, then the first round's figures and clock, which the note stays over until a key counts.
      await until(page, "!document.getElementById('Label2').hidden", 'the game to start');
      assert.deepEqual(await underTheNote(page), [], `${width}×${height}: the note covers a control in play`);
      await page.close();
    }
  });

  await test('Escape starts the game with the sound waiting for the next key that counts, and says so', async () => {
    const { page, problems } = await open();
    await page.keyboard.press('Escape');
    await started(page);
    const afterEscape = await soundState(page);
    assert.equal(afterEscape.everActivated, false, 'Chromium counts no Escape as a gesture');
    assert.equal(afterEscape.context, 'suspended', 'and keeps the sound from the page');
    assert.match(afterEscape.note ?? '', /^Звук включится/, 'the page says the sound waits');
    // Escape skips the intro, as on the desktop, and is still no gesture: the start sound is asked
    // for, the context stays suspended and the note stays.
    await page.keyboard.press('Escape');
    await until(page, "document.getElementById('Frame3').hidden", 'the intro to be skipped');
    const afterSkip = await soundState(page);
    assert.deepEqual([afterSkip.everActivated, afterSkip.context, afterSkip.note !== null], [false, 'suspended', true], 'after the skip');
    // Past the time the page gives a sound output to start (3 s), it does not take the waiting
    // context for a missing output: no "no sound" warning, and the note stays.
    await until(page, "performance.now() - performance.getEntriesByName('brindova-started')[0].startTime > 3500", '3.5 s of play');
    const waited = await soundState(page);
    assert.deepEqual([waited.context, waited.note !== null], ['suspended', true], 'after 3.5 s');
    assert.deepEqual(problems, [], 'no warning');
    // The next key that counts, one the game itself takes no notice of, starts the sound.
    await page.keyboard.press('KeyA');
    await sounding(page);
    await until(page, "document.querySelector('.sound-waits') === null", 'the note to go');
    assert.deepEqual(problems, []);
    await page.close();
  });
} finally {
  await browser.close();
  await server.close();
}
