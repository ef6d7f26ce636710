// The page's players play at the desktop's level and end a stalled or overrunning intro by the
// desktop's limits: the numbers in web/game/media/MediaLevels.ts are those of media/Volume.h and
// media/IntroVideoPlayer.h. See issue 24.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { root } from './harness.mjs';

function numberIn(file, pattern) {
  const text = readFileSync(join(root, file), 'utf8');
  const match = pattern.exec(text);
  assert.ok(match, `${file} no longer says ${pattern}`);
  return Number(match[1]);
}

const page = 'web/game/media/MediaLevels.ts';
const pairs = [
  ['the players\' volume', numberIn('media/sound/include/media/Volume.h', /playerVolumeCentibels = (-?\d+);/), numberIn(page, /playerVolumeCentibels = (-?\d+);/)],
  ['the intro\'s stall limit', numberIn('media/video/include/media/IntroVideoPlayer.h', /defaultStallLimit\{(\d+)\}/), numberIn(page, /introStallLimitMs = (\d+);/)],
  ['the intro\'s overrun limit', numberIn('media/video/include/media/IntroVideoPlayer.h', /defaultOverrunLimit\{(\d+)\}/), numberIn(page, /introOverrunLimitMs = (\d+);/)],
];
for (const [what, desktop, web] of pairs)
  assert.equal(web, desktop, `${what}: the page has ${web}, the desktop ${desktop}`);
// The gain is computed alike: 10^(centibels / 2000).
assert.match(readFileSync(join(root, 'media/sound/include/media/Volume.h'), 'utf8'), /std::pow\(10\.0, hundredthsOfDecibel \/ 2000\.0\)/);
assert.match(readFileSync(join(root, page), 'utf8'), /Math\.pow\(10, hundredthsOfDecibel \/ 2000\)/);
console.log(pairs.map(([what, value]) => `${what}: ${value}`).join('; '));
