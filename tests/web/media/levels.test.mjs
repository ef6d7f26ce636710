// The page's players play at the desktop's level and end a stalled or overrunning intro by the
// desktop's limits: both take them from layout/MediaLevels.h, the desktop's sound and video stacks
// by including it, the page through the module's mediaLevels(). This checks that the module hands
// over the header's numbers each under its own name, and that the desktop's players keep no
// number of their own. See issue 24.
//   node levels.test.mjs MODULE_DIR
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { mediaLevels, root } from './harness.mjs';

const levels = await mediaLevels(process.argv[2]);

const header = readFileSync(join(root, 'layout/include/layout/MediaLevels.h'), 'utf8');
function numberIn(name) {
  const match = new RegExp(`\\b${name} = (-?\\d+);`).exec(header);
  assert.ok(match, `layout/MediaLevels.h no longer says ${name}`);
  return Number(match[1]);
}
assert.deepEqual(levels, {
  playerVolumeCentibels: numberIn('playerVolumeCentibels'),
  introStallLimitMs: numberIn('introStallLimitMilliseconds'),
  introOverrunLimitMs: numberIn('introOverrunLimitMilliseconds'),
});

// The desktop's players read the same header.
const volume = readFileSync(join(root, 'media/sound/include/media/Volume.h'), 'utf8');
assert.match(volume, /#include "layout\/MediaLevels.h"/);
assert.match(volume, /using layout::playerVolumeCentibels;/);
const intro = readFileSync(join(root, 'media/video/include/media/IntroVideoPlayer.h'), 'utf8');
assert.match(intro, /defaultStallLimit\{layout::introStallLimitMilliseconds\}/);
assert.match(intro, /defaultOverrunLimit\{layout::introOverrunLimitMilliseconds\}/);
// The gain is computed alike: 10^(centibels / 2000).
assert.match(volume, /std::pow\(10\.0, hundredthsOfDecibel \/ 2000\.0\)/);
assert.match(readFileSync(join(root, 'web/game/media/MediaLevels.ts'), 'utf8'), /Math\.pow\(10, hundredthsOfDecibel \/ 2000\)/);
console.log(Object.entries(levels).map(([name, value]) => `${name}: ${value}`).join('; '));
