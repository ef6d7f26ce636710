// A hidden tab loses no tick and no answer: the game's page on its own clock (the test seam with
// `?clock=real`: performance.now() and the browser's timers, as the shipped page runs) is hidden
// behind a second tab just after a round was answered, with the browser's throttling of hidden
// pages left on, and (Chromium) then frozen as a phone freezes a tab in the background. On its
// return every tick that fell due meanwhile has been delivered, in time order, each timer's ticks
// one interval apart from its start, none skipped; the answered round was followed by its pause
// and the next round; and the game's clock (Label2) shows the wall-clock time that has passed.
// See issue 24.
//   node hidden-tab.test.mjs BROWSER SEAM_DIR
import assert from 'node:assert/strict';
import { launch } from '../browser.mjs';
import { serveFolder } from '../../../web/serve-game.mjs';

const [browserName, seamDir] = process.argv.slice(2);
const chromium = browserName === 'chromium';
const server = await serveFolder(seamDir);
// puppeteer turns Chromium's throttling of hidden pages off; a player's browser has it on.
const browser = await launch(browserName, chromium
  ? { ignoreDefaultArgs: ['--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows', '--disable-renderer-backgrounding'] }
  : {});

// The page's clock and the wall clock, read together.
const clocks = (page) => page.evaluate(() => ({ page: window.brindovaSeam.clock.now(), wall: Date.now() }));

// Waits until `milliseconds` of wall-clock time have passed while the game page is hidden, asking
// the tab in front, so that nothing wakes the hidden one.
async function letTimePass(front, milliseconds) {
  const until = Date.now() + milliseconds;
  await front.waitForFunction((end) => Date.now() >= end, { timeout: milliseconds + 60_000, polling: 100 }, until);
}

// Waits until the page has delivered every tick that fell due: the next one lies ahead.
async function caughtUp(page) {
  await page.waitForFunction(() => {
    const seam = window.brindovaSeam;
    const next = seam.page.timers.nextDueTime();
    return next === undefined || next > seam.clock.now();
  }, { timeout: 60_000, polling: 20 });
}

// Every tick against the trace's timer settings: delivered in time order, and each one interval
// after the last tick of its timer, or after the setting that (re)started it. The trace line of a
// setting carries the page's time when it was recorded, a moment before the bank read the clock
// (well under the shortest interval, 25 ms, by which a lost first tick would show).
function checkTicks(snapshot) {
  const { ticks, trace } = snapshot;
  for (let i = 1; i < ticks.length; ++i) {
    assert.ok(ticks[i].due >= ticks[i - 1].due, `tick ${i} (${ticks[i].timer}) fell due before the tick delivered ahead of it`);
    assert.ok(ticks[i].at >= ticks[i - 1].at);
  }
  const running = new Map();
  let next = 0;
  for (let line = 0; line <= trace.length; ++line) {
    for (; next < ticks.length && ticks[next].line === line; ++next) {
      const tick = ticks[next];
      const timer = running.get(tick.timer);
      assert.ok(timer, `${tick.timer} ticked while stopped`);
      if (timer.lastDue === undefined) assert.ok(tick.due - timer.startedAt - timer.interval >= 0 && tick.due - timer.startedAt - timer.interval < 20,
        `${tick.timer} first ticked at ${tick.due}, set to ${timer.interval} ms at ${timer.startedAt}`);
      else assert.ok(Math.abs(tick.due - timer.lastDue - timer.interval) < 1e-6, `${tick.timer} ticked at ${tick.due} after ${timer.lastDue}: a tick lost or moved`);
      timer.lastDue = tick.due;
    }
    const setting = /^(\S+) interval (\S+) (\d+)$/.exec(trace[line] ?? '');
    if (setting) {
      const interval = Number(setting[3]);
      if (interval > 0) running.set(setting[2], { interval, startedAt: Number(setting[1]) });
      else running.delete(setting[2]);
    }
  }
  assert.equal(next, ticks.length, 'every tick has its place in the trace');
  return running;
}

async function snapshot(page) {
  return page.evaluate(() => {
    const seam = window.brindovaSeam;
    return {
      ticks: seam.ticks.slice(),
      trace: seam.trace.slice(),
      now: seam.clock.now(),
      wall: Date.now(),
      label2: seam.page.window.caption('Label2'),
      visibility: document.visibilityState,
    };
  });
}

// The game clock against the wall clock: Timer5 has ticked once for every second since it was
// started, and Label2 counts them down from 90.
function checkGameClock(state, start, what) {
  const seconds = state.ticks.filter((tick) => tick.timer === 'Timer5');
  // The bank read its clock for Timer5's start a moment after the trace recorded the setting.
  const origin = seconds[0].due - 1000;
  assert.ok(origin >= start.page && origin - start.page < 20);
  const elapsed = Math.floor((state.now - origin) / 1000);
  assert.equal(seconds.length, elapsed, `${what}: ${seconds.length} seconds ticked in ${(state.now - origin).toFixed(0)} ms`);
  assert.equal(state.label2, String(90 - elapsed), `${what}: the clock shows ${state.label2}`);
  // The page's clock is the wall clock: both moved on alike while the tab was hidden or frozen.
  assert.ok(Math.abs((state.now - start.page) - (state.wall - start.wall)) < 100,
    `${what}: the page's clock moved ${(state.now - start.page).toFixed(0)} ms, the wall clock ${state.wall - start.wall} ms`);
}

// The game's tab behind `front`, once the browser tells the page it is hidden.
async function toTheBackground(page, front) {
  await front.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 30_000, polling: 50 });
}

// The game's tab in front again: once what fell due meanwhile is delivered, the ticks, the game
// clock and the round the answers ended are checked, and the look taken then is returned.
async function backInFront(page, started, round, what) {
  await page.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 30_000, polling: 50 });
  await caughtUp(page);
  const back = await snapshot(page);
  checkTicks(back);
  checkGameClock(back, started, what);
  await checkRoundGoesOn(page, back, round, what);
  return back;
}

// Presses the Question button once it shows and answers with the first image until the round
// ends (lost or won): the pause and the next round's reveal then fall due while the tab is away.
async function endRound(page) {
  await page.waitForFunction(() => window.brindovaSeam.shown.has('Command1'), { timeout: 30_000, polling: 20 });
  await page.evaluate(() => window.brindovaSeam.clickAt(window.brindovaSeam.page.window.control('Command1')));
  await page.waitForFunction(() => window.brindovaSeam.shown.has('Frame1'), { timeout: 30_000, polling: 20 });
  return page.evaluate(() => {
    const seam = window.brindovaSeam;
    let answers = 0;
    while (seam.shown.has('Frame1') && answers < 6) {
      seam.clickAt(seam.page.window.answerImage(0));
      ++answers;
    }
    return { answers, line: seam.trace.length };
  });
}

// The answers before the tab went away were taken: the round they ended was followed by its pause
// (Timer3) and a new round, whose figures are revealed (Timer1(0)), while the tab was away or
// once it is back: waited for, since a loaded machine may bring it back before they fall due.
async function checkRoundGoesOn(page, state, round, what) {
  const clicks = state.trace.slice(0, round.line).filter((line) => / event click Image1\(0\)$/.test(line));
  assert.ok(clicks.length >= round.answers, `${what}: the answers are in the trace`);
  for (const timer of ['Timer3', 'Timer1(0)']) {
    const ticked = await page.waitForFunction((timer, line) => window.brindovaSeam.ticks.some((tick) => tick.timer === timer && tick.line >= line),
      { timeout: 30_000, polling: 50 }, timer, round.line).then(() => true, () => false);
    assert.ok(ticked, `${what}: ${timer === 'Timer3' ? "the round's pause ended" : 'the next round was revealed'}`);
  }
}

try {
  const page = await browser.newPage();
  const faults = [];
  page.on('pageerror', (error) => faults.push(error.message));
  await page.setViewport({ width: 800, height: 640 });
  await page.goto(server.origin + '/seam.html?clock=real', { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="yes"]', { timeout: 60_000 });
  await page.evaluate(() => {
    const seam = window.brindovaSeam;
    seam.start();
    seam.media.end();
  });
  // The countdown's four seconds, then the game: the moment Timer5 was started.
  await page.waitForFunction(() => window.brindovaSeam.trace.some((line) => / interval Timer5 1000$/.test(line)), { timeout: 60_000, polling: 20 });
  const started = await page.evaluate(() => {
    const line = window.brindovaSeam.trace.find((text) => / interval Timer5 1000$/.test(text));
    return { page: Number(line.split(' ')[0]), wall: Date.now() - (window.brindovaSeam.clock.now() - Number(line.split(' ')[0])) };
  });
  // The first round answered, its pause running, a second tab comes to the front.
  const firstRound = await endRound(page);
  const front = await browser.newPage();
  await front.goto(server.origin + '/seam.html', { waitUntil: 'load' });
  await toTheBackground(page, front);
  const hiddenAt = (await clocks(page)).page;
  await letTimePass(front, 6000);
  const whileHidden = await snapshot(page);
  assert.equal(whileHidden.visibility, 'hidden');
  const back = await backInFront(page, started, firstRound, 'back from the background');
  // Hidden, the game went on in wall-clock time, at the browser's slower pace.
  const hiddenSeconds = whileHidden.ticks.filter((tick) => tick.timer === 'Timer5' && tick.at > hiddenAt);
  assert.ok(hiddenSeconds.length > 0, 'the hidden tab went on');
  const lateness = whileHidden.ticks.filter((tick) => tick.at > hiddenAt).map((tick) => tick.at - tick.due);
  console.log(`${browserName}: hidden ${(back.now - hiddenAt).toFixed(0)} ms: ${lateness.length} ticks delivered while hidden, at most ${Math.max(...lateness).toFixed(0)} ms late`);

  if (chromium) {
    // Frozen as a phone freezes a tab in the background: not one task runs until it is resumed.
    const secondRound = await endRound(page);
    await toTheBackground(page, front);
    const session = await page.createCDPSession();
    const frozenAt = (await clocks(page)).page;
    const before = (await snapshot(page)).ticks.length;
    await session.send('Page.setWebLifecycleState', { state: 'frozen' });
    await letTimePass(front, 4000);
    await session.send('Page.setWebLifecycleState', { state: 'active' });
    const thawed = await backInFront(page, started, secondRound, 'back from frozen');
    const overdue = thawed.ticks.slice(before).filter((tick) => tick.due > frozenAt + 1000 && tick.at - tick.due > 1000);
    assert.ok(overdue.length > 0, 'the frozen tab ran no timer, and caught up when it was resumed');
    console.log(`chromium: frozen ${(thawed.now - frozenAt).toFixed(0)} ms, ${thawed.ticks.length - before} ticks delivered since, ${overdue.length} of them over a second late`);
    await session.detach();
  }
  await front.close();
  assert.deepEqual(faults, []);
} finally {
  await browser.close();
  await server.close();
}
console.log(`${browserName}: a hidden tab loses no tick, and its game keeps the wall clock's time`);
