// The page's timer bank: the desktop bank's rules on the page's clock. See issue 24.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import type { LoadOptions, Brindova, TimerName } from '../../../web/brindova-web';
import { PageTimerHost, TimerBank, type TimerHost } from '../../../web/game/TimerBank';
import { SetClockTimerHost } from './SetClockTimerHost';

// The timers' names and longest interval are the module's (BRINDOVA_WEB_MODULE_DIR).
const moduleDir = resolve(process.env.BRINDOVA_WEB_MODULE_DIR ?? 'build-web/web');
const { loadBrindova } = createRequire(import.meta.url)(join(moduleDir, 'brindova-web.js')) as
  { loadBrindova(options?: LoadOptions): Promise<Brindova> };
const names = (await loadBrindova()).vocabulary();

/** A clock the test sets, and an event loop whose turns the test runs one at a time. */
class TurnHost extends SetClockTimerHost {
  /** One turn of the loop: the wake-up runs if its time has come. */
  turn(): boolean {
    const pending = this.pending;
    if (pending === undefined || pending.time > this.time) return false;
    this.pending = undefined;
    pending.wake();
    return true;
  }
  /** Turns until nothing is due; each turn's ticks are counted. */
  turnsUntilIdle(ticks: () => number): number[] {
    const perTurn: number[] = [];
    for (let before = ticks(); this.turn(); before = ticks()) perTurn.push(ticks() - before);
    return perTurn;
  }
}

function bank(host: TimerHost) {
  const timers = new TimerBank(host, names);
  const ticks: { timer: TimerName; due: number; at: number }[] = [];
  timers.setTickHandler((timer, due) => ticks.push({ timer, due, at: host.now() }));
  return { timers, ticks };
}

// Overdue ticks come one per turn, in time order, ties in the order their timers were started,
// each booked from its due time, so late ticks do not shift the ones after them.
test('overdue ticks come one per turn, in time order, each booked from its due time', () => {
  const host = new TurnHost();
  const { timers, ticks } = bank(host);
  timers.setInterval('Timer5', 1000);
  timers.setInterval('Timer1(0)', 250);
  host.time = 3000; // the page was busy for three seconds
  const perTurn = host.turnsUntilIdle(() => ticks.length);
  assert.ok(perTurn.every((count) => count === 1), 'one tick per turn: ' + perTurn);
  assert.deepEqual(ticks.map((tick) => `${tick.timer}@${tick.due}`), [
    'Timer1(0)@250', 'Timer1(0)@500', 'Timer1(0)@750', 'Timer5@1000', 'Timer1(0)@1000', 'Timer1(0)@1250', 'Timer1(0)@1500',
    'Timer1(0)@1750', 'Timer5@2000', 'Timer1(0)@2000', 'Timer1(0)@2250', 'Timer1(0)@2500', 'Timer1(0)@2750', 'Timer5@3000',
    'Timer1(0)@3000',
  ]);
  assert.equal(timers.nextDueTime(), 3250);
  assert.equal(host.pending?.time, 3250);
});

// A timer started inside a handler ticks only after that handler has returned, even when it is
// due at once; a handler that sets its own timer has the last word.
test('a timer started inside a handler ticks only after that handler has returned', () => {
  const host = new TurnHost();
  const timers = new TimerBank(host, names);
  const log: string[] = [];
  timers.setTickHandler((timer) => {
    log.push('begin ' + timer);
    if (timer === 'Timer4') {
      timers.setInterval('Timer3', 1);
      host.time += 50; // the handler ran long: Timer3 is overdue before it returns
      timers.setInterval('Timer4', 0);
    }
    if (timer === 'Timer3') timers.setInterval('Timer3', 0);
    log.push('end ' + timer);
  });
  timers.setInterval('Timer4', 1000);
  host.time = 1000;
  host.turnsUntilIdle(() => log.length);
  assert.deepEqual(log, ['begin Timer4', 'end Timer4', 'begin Timer3', 'end Timer3']);
  assert.equal(timers.interval('Timer4'), 0);
  assert.equal(timers.nextDueTime(), undefined);
  assert.equal(host.pending, undefined);
});

// Restarting a running timer starts its period afresh; 0 stops it; stopAll stops every one.
test('restarting a timer starts its period afresh; 0 stops it; stopAll stops every one', () => {
  const host = new TurnHost();
  const { timers, ticks } = bank(host);
  timers.setInterval('Timer2', 25);
  host.time = 20;
  timers.setInterval('Timer2', 25);
  host.time = 40;
  assert.equal(host.turn(), false, 'restarted at 20, the timer is due at 45, not 25');
  host.time = 45;
  host.turnsUntilIdle(() => ticks.length);
  assert.deepEqual(ticks.map((tick) => tick.due), [45]);
  timers.setInterval('Timer3', 800);
  timers.stopAll();
  host.time = 10_000;
  assert.equal(host.turn(), false);
  assert.deepEqual(ticks.map((tick) => tick.due), [45]);
});

// Intervals outside 0..65535 ms, or not whole, are refused, as the desktop's timers refuse them.
test("intervals outside 0..the longest, or not whole, are refused, as the desktop's timers refuse them", () => {
  const { timers } = bank(new TurnHost());
  assert.equal(names.maxTimerInterval, 65535);
  for (const bad of [-1, 65536, 1.5, Number.NaN])
    assert.throws(() => timers.setInterval('Timer1(3)', bad), RangeError, String(bad));
  assert.throws(() => timers.setInterval('Timer6' as TimerName, 10), RangeError);
  timers.setInterval('Timer1(3)', 65535);
  assert.equal(timers.interval('Timer1(3)'), 65535);
});

// The page's own clock: a tick never comes before it is due.
test("the page's own clock: a tick never comes before it is due, and an overdue one takes a turn of its own", async () => {
  const host = new PageTimerHost();
  const timers = new TimerBank(host, names);
  const startedAt = host.now();
  const tick = await new Promise<{ due: number; at: number }>((resolve, reject) => {
    const deadline = setTimeout(() => reject(new Error('no tick within 10 s')), 10_000);
    timers.setTickHandler((_timer, due) => {
      clearTimeout(deadline);
      timers.setInterval('Timer3', 0);
      resolve({ due, at: host.now() });
    });
    timers.setInterval('Timer3', 20);
  });
  assert.ok(tick.due >= startedAt + 20, 'due 20 ms after the start');
  assert.ok(tick.at >= tick.due, 'delivered at or after its time');
  // Overdue wake-ups take a turn of their own: a tick due at once is not delivered inside the call.
  let delivered = 0;
  timers.setTickHandler(() => {
    ++delivered;
    timers.setInterval('Timer3', 0);
  });
  timers.setInterval('Timer3', 1);
  const until = host.now() + 5;
  while (host.now() < until) {
    // the tick falls due while this turn runs
  }
  assert.equal(delivered, 0);
  await new Promise<void>((resolve, reject) => {
    const deadline = Date.now() + 10_000;
    const poll = () => (delivered === 1 ? resolve() : Date.now() > deadline ? reject(new Error('the overdue tick never came')) : setTimeout(poll, 5));
    poll();
  });
  host.cancel();
  host.close();
});
