// The game's page does what the native game does: for the demo and a set of random games of the
// project's random play, the window and player operations the page carries out in headless
// Chromium (its test seam: a virtual clock driving its timer bank, a fixed time of day, clicks by
// pointer events where the page's own hit test finds the control) are, line for line and
// millisecond for millisecond, those the native brindova-trace writes; only the result code's
// random bits differ. See issue 24.
//   node page-trace.test.mjs SEAM_DIR NATIVE_TRACE RANDOM_PLAY DEMO_SCRIPT WORK_DIR [GAMES]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { launch } from '../browser.mjs';
import { serveFolder } from '../../../web/serve-game.mjs';

const [seamDir, nativeTrace, randomPlay, demoScript, workDir, gamesText] = process.argv.slice(2);
const games = Number(gamesText ?? 12);

rmSync(workDir, { recursive: true, force: true });
mkdirSync(workDir, { recursive: true });
const played = spawnSync(randomPlay, ['--games', String(games), '--first-seed', '24001', '--save-all-scripts', workDir], { encoding: 'utf8' });
assert.equal(played.status, 0, 'random play: ' + played.stdout + played.stderr);

// The page makes its codes with its own coder, which a script cannot tell to fail.
const playable = (text) => text.split('\n').filter((line) => !/^\s*fail\b/.test(line)).join('\n') + '\n';
const scripts = [{ name: 'demo.script', text: readFileSync(demoScript, 'utf8') }];
for (const file of readdirSync(workDir).filter((name) => name.endsWith('.script')).sort())
  scripts.push({ name: file, text: playable(readFileSync(join(workDir, file), 'utf8')) });

const codePattern = /[0-9A-Z]{5}(?:-[0-9A-Z]{5})+/g;
// What both sides trace: the events, the window's and the players' operations, the clicks that
// could not be made. The reseeds, the coder's call and the states are the headless game's own.
const compared = (lines) => lines
  .filter((line) => !/^\d+ (reseed|makecode|state|error) /.test(line))
  .map((line) => line.replace(codePattern, '<code>'));

const server = await serveFolder(seamDir);
const browser = await launch('chromium');
try {
  for (const script of scripts) await test(`${script.name}: the page's operations are brindova-trace's`, async () => {
    const native = spawnSync(nativeTrace, [], { input: script.text, encoding: 'utf8' });
    assert.equal(native.status, 0, script.name + ': ' + native.stderr);
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 640 });
    const faults = [];
    page.on('pageerror', (error) => faults.push(error.message));
    await page.goto(server.origin + '/seam.html', { waitUntil: 'load' });
    await page.waitForSelector('body[data-ready="yes"]', { timeout: 60_000 });
    const lines = await page.evaluate((text) => window.brindovaSeam.play(text), script.text);
    await page.close();
    const expected = compared(native.stdout.split('\n').filter(Boolean));
    const actual = compared(lines);
    const differs = expected.findIndex((line, i) => line !== actual[i]);
    assert.deepEqual(faults, []);
    const at = differs >= 0 ? differs : Math.min(expected.length, actual.length);
    assert.ok(differs < 0 && expected.length === actual.length,
      `the page differs from brindova-trace at line ${at + 1} of ${expected.length}\n  native: ${expected[at]}\n  page:   ${actual[at]}`);
  });
} finally {
  await browser.close();
  await server.close();
}
