// The page's fonts hold a glyph for every character the game can show, though they are cut down
// to those characters: gathered here from where the page shows them, not as the build gathers
// them. Whole games of the headless game (the demo, random games, a game whose result coder
// fails) give every caption, question, result code and fault message; the module gives every
// question a round can ask and the fault's heading; the built index.html gives the start screen
// and the message without scripts; the page's TypeScript gives its own messages. Each face must
// have all of them, carry the page's family name and not the reserved one, and be far smaller
// than the face it was cut from. See issue 24.
//   node fonts.test.mjs GAME_DIR FONT_SOURCE_DIR PAGE_SOURCE_DIR MODULE_DIR NATIVE_TRACE RANDOM_PLAY DEMO_SCRIPT WORK_DIR
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { debianPython } from '../../../web/build/page-fonts.mjs';

const [gameDir, fontSourceDir, pageSourceDir, moduleDir, nativeTrace, randomPlay, demoScript, workDir] = process.argv.slice(2);
rmSync(workDir, { recursive: true, force: true });
mkdirSync(workDir, { recursive: true });

const shown = new Set();
const addText = (text) => {
  for (const character of text) if (character.codePointAt(0) >= 0x20) shown.add(character);
};

// Whole games: every line the headless game writes (its captions, texts and faults among them).
const played = spawnSync(randomPlay, ['--games', '40', '--first-seed', '24001', '--save-all-scripts', workDir], { encoding: 'utf8' });
assert.equal(played.status, 0, played.stderr);
const demo = readFileSync(demoScript, 'utf8');
const failing = demo.replace(/^(wait 90000.*)$/m, 'fail makecode\n$1');
assert.notEqual(failing, demo, 'the demo has a place for the coder to fail');
writeFileSync(join(workDir, 'failing.script'), failing);
const scripts = readdirSync(workDir).filter((name) => name.endsWith('.script')).map((name) => readFileSync(join(workDir, name), 'utf8'));
scripts.push(demo);
let faults = 0;
for (const script of scripts) {
  const run = spawnSync(nativeTrace, [], { input: script, encoding: 'utf8', env: { ...process.env, BRINDOVA_RESULT_KEY_FILE: '' } });
  assert.ok(run.status === 0 || run.status === 3, run.stderr);
  if (run.status === 3) ++faults;
  addText(run.stdout);
  addText(run.stderr);
}
assert.ok(faults >= 1, 'a game stopped by a fault is among them');

// The module: every question a round can ask, and the fault's heading.
const require = createRequire(import.meta.url);
const { loadBrindova } = require(resolve(moduleDir, 'brindova-web.js'));
const brindova = await loadBrindova();
for (const text of brindova.questionTexts()) addText(text);
addText(brindova.playerTexts().faultHeading);

// The page: the text of the built index.html, and the quoted texts of its TypeScript.
addText(readFileSync(join(gameDir, 'index.html'), 'utf8').replace(/<!--[\s\S]*?-->/g, '').replace(/<[^>]*>/g, ' '));
const sources = (dir) => readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
  entry.isDirectory() ? sources(join(dir, entry.name)) : entry.name.endsWith('.ts') ? [join(dir, entry.name)] : []);
for (const file of sources(pageSourceDir)) {
  for (const [, text] of readFileSync(file, 'utf8').matchAll(/'((?:[^'\\\n]|\\.)*)'/g)) addText(text);
}

assert.ok(['В', 'о', 'п', 'р', 'с', 'S', 'K', 'I', 'P', '0', '9', '-', '—', '?'].every((character) => shown.has(character)),
  'the gathered texts hold the captions and questions');

// What each face holds, read by fontTools.
const inspect = (file) => JSON.parse(execFileSync(debianPython, ['-c', `
import json, sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
names = {record.nameID: record.toUnicode() for record in font['name'].names if record.nameID in (1, 4, 6)}
print(json.dumps({'codes': sorted(font.getBestCmap()), 'glyphs': len(font.getGlyphOrder()), 'names': names, 'flavor': font.flavor}))
`, file], { encoding: 'utf8' }));

const faces = [['BrindovaSans-Regular.woff2', 'LiberationSans-Regular.ttf'], ['BrindovaSans-Bold.woff2', 'LiberationSans-Bold.ttf']];
for (const [file, sourceFile] of faces) {
  const path = join(gameDir, 'fonts', file);
  const face = inspect(path);
  const source = inspect(join(fontSourceDir, sourceFile));
  const codes = new Set(face.codes);
  const missing = [...shown].filter((character) => !codes.has(character.codePointAt(0)));
  assert.deepEqual(missing, [], `${file} lacks characters the game shows`);
  assert.equal(face.flavor, 'woff2');
  assert.match(face.names[1], /^Brindova Sans/);
  assert.ok(Object.values(face.names).every((name) => !/Liberation/.test(name)), `${file} keeps the reserved name: ${JSON.stringify(face.names)}`);
  assert.ok(face.glyphs < source.glyphs / 4, `${file} is cut down: ${face.glyphs} glyphs of ${source.glyphs}`);
  assert.ok(statSync(path).size < statSync(join(fontSourceDir, sourceFile)).size / 5);
  console.log(`${file}: ${face.codes.length} characters, ${face.glyphs} glyphs, ${statSync(path).size} bytes (cut from ${sourceFile}: ${source.glyphs} glyphs)`);
}
console.log(`the page's fonts hold all ${shown.size} characters the game shows`);
