// The page's players play at the desktop's level and end a stalled or overrunning intro by the
// desktop's limits and rules: both take them from layout/ (MediaLevels.h, IntroWatchdog.h), the
// desktop's sound and video stacks by including them, the page through the module's mediaLevels()
// and newIntroWatchdog(). This checks that the module hands over the header's numbers each under
// its own name, that its watchdog follows the desktop's rules, and that the desktop's players keep
// no number of their own.
//   node levels.test.mjs MODULE_DIR
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import { root } from './harness.mjs';

const { loadBrindova } = createRequire(import.meta.url)(join(resolve(process.argv[2]), 'brindova-web.js'));
const brindova = await loadBrindova();
const levels = brindova.mediaLevels();

test('the module hands over the header\'s level and limits, and the level\'s gain', () => {
  const header = readFileSync(join(root, 'layout/include/layout/MediaLevels.h'), 'utf8');
  const numberIn = (name) => {
    const match = new RegExp(`\\b${name} = (-?\\d+);`).exec(header);
    assert.ok(match, `layout/MediaLevels.h no longer says ${name}`);
    return Number(match[1]);
  };
  const { playerGain, ...numbers } = levels;
  assert.deepEqual(numbers, {
    playerVolumeCentibels: numberIn('playerVolumeCentibels'),
    introStallLimitMs: numberIn('introStallLimitMilliseconds'),
    introOverrunLimitMs: numberIn('introOverrunLimitMilliseconds'),
  });
  // -6 dB is about half the amplitude: 10^(-600 / 2000).
  assert.ok(Math.abs(playerGain - 0.5012) < 1e-4, `gain ${playerGain}`);
});

test('the desktop\'s players read the same headers', () => {
  const volume = readFileSync(join(root, 'media/sound/include/media/Volume.h'), 'utf8');
  assert.match(volume, /#include "layout\/MediaLevels.h"/);
  assert.match(volume, /using layout::playerVolumeCentibels;/);
  assert.match(volume, /using layout::linearGain;/);
  const intro = readFileSync(join(root, 'media/video/include/media/IntroVideoPlayer.h'), 'utf8');
  assert.match(intro, /defaultStallLimit\{layout::introStallLimitMilliseconds\}/);
  assert.match(intro, /defaultOverrunLimit\{layout::introOverrunLimitMilliseconds\}/);
  assert.match(readFileSync(join(root, 'media/video/include/media/IntroWatchdog.h'), 'utf8'), /using layout::IntroWatchdog;/);
});

test('the module\'s intro watchdog ends a stalled intro and one that plays on past the shorter length', () => {
  const { introStallLimitMs: stall, introOverrunLimitMs: overrun } = levels;
  const watchdog = brindova.newIntroWatchdog();
  watchdog.start(1000);
  assert.equal(watchdog.fault(1000 + stall - 1), null);
  assert.match(watchdog.fault(1000 + stall), new RegExp(`nothing new for ${stall} ms`));
  // Progress all along: only the length counts. The player reports 20 s (NaN while unknown).
  const cases = [
    { reported: Number.NaN, stated: 0, endsAt: null },
    { reported: 20_000, stated: 0, endsAt: 20_000 + overrun },
    // The file's header states 8 s: the shorter of the two counts, as on the desktop.
    { reported: 20_000, stated: 8_000, endsAt: 8_000 + overrun },
    { reported: Number.NaN, stated: 8_000, endsAt: 8_000 + overrun },
  ];
  for (const { reported, stated, endsAt } of cases) {
    watchdog.start(0);
    watchdog.setStatedLength(stated);
    watchdog.setLength(reported, 1);
    const faultAt = (now) => {
      watchdog.progressed(now);
      return watchdog.fault(now);
    };
    if (endsAt === null) {
      assert.equal(faultAt(60_000), null, JSON.stringify({ reported, stated }));
      continue;
    }
    assert.equal(faultAt(endsAt - 1), null, JSON.stringify({ reported, stated }));
    assert.match(faultAt(endsAt), /still playing/, JSON.stringify({ reported, stated }));
  }
  // Played without end: no length to overrun.
  watchdog.start(0);
  watchdog.setLength(1000, 0);
  watchdog.progressed(60_000);
  assert.equal(watchdog.fault(60_000), null);
});
