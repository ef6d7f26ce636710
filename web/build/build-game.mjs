// Builds the game's page into a static folder a collector can put on any web server: index.html
// with its style inside it, its scripts (the page's TypeScript bundled by esbuild: the game's, and
// the first one that starts compiling the module as soon as it arrives), the module
// brindova-web.js with brindova-web.wasm, the fonts (cut to the characters the page shows,
// page-fonts.mjs), the figure pictures at 1x and 2x, the sounds and the intro, the manifest and the
// service worker that keeps them all for play offline; and a .tar.gz of the folder. The page's
// TypeScript is type-checked apart (check-types.mjs).
//
//   node build-game.mjs MODULE_DIR SOURCE_DIR OUT_DIR [TARBALL] [--entry FILE.ts --html FILE.html]
//
// --entry and --html build a test's page into the folder instead of the game's own script and
// index.html (the tests' seam), beside the same files.
import * as esbuild from 'esbuild';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { writePageFonts } from './page-fonts.mjs';
import { placeMedia } from './place-media.mjs';
import { buildOffline } from './build-offline.mjs';
import { browserScript } from './browser-script.mjs';

// web/, whose game/ holds the page's own files.
const here = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  if (at < 0) return undefined;
  const [value] = args.splice(at, 2).slice(1);
  return value;
};
const entry = option('--entry');
const html = option('--html');
const [moduleDir, sourceDir, outDir, tarball] = args;
if (!moduleDir || !sourceDir || !outDir) {
  console.error('usage: node build-game.mjs MODULE_DIR SOURCE_DIR OUT_DIR [TARBALL] [--entry FILE.ts --html FILE.html]');
  process.exit(2);
}

rmSync(outDir, { recursive: true, force: true });
for (const folder of ['fonts', 'figures', 'media']) mkdirSync(join(outDir, folder), { recursive: true });

const script = join(outDir, entry ? basename(entry).replace(/\.ts$/, '.js') : 'game.js');
await esbuild.build({ ...browserScript, entryPoints: [entry ?? join(here, 'game/main.ts')], outfile: script, minify: !entry });
// The page's first script, which starts compiling the module as soon as it arrives (index.html).
await esbuild.build({ ...browserScript, entryPoints: [join(here, 'game/moduleStart.ts')], outfile: join(outDir, 'module-start.js'), minify: true });

// The style goes inside the page, so that the first paint need not wait for a second file (some
// 20 ms in a fresh headless Chromium on the local server). The page's policy allows that one style
// by its hash, and no other inline style.
const style = readFileSync(join(here, 'game/game.css'), 'utf8');
const styleHash = createHash('sha256').update(style).digest('base64');
function writeWithStyleInside(page, out) {
  const link = '<link rel="stylesheet" href="game.css">';
  const policy = "style-src 'self'";
  let text = readFileSync(page, 'utf8');
  if (!text.includes(link) || !text.includes(policy)) throw new Error(`${page}: no style sheet link or no style-src 'self' to take it in`);
  text = text.replace(link, () => `<style>${style}</style>`).replace(policy, () => `${policy} 'sha256-${styleHash}'`);
  writeFileSync(out, text);
}
writeWithStyleInside(join(here, 'game/index.html'), join(outDir, 'index.html'));
if (html) writeWithStyleInside(html, join(outDir, basename(html)));
copyFileSync(join(sourceDir, 'packaging/org.brindova.brindova.svg'), join(outDir, 'icon.svg'));
for (const file of ['brindova-web.js', 'brindova-web.wasm']) copyFileSync(join(moduleDir, file), join(outDir, file));
// The fonts carry the characters of the texts of the module and of the page's own files: the game's
// index.html, and the script and page this build is for.
await writePageFonts({ moduleDir, sourceDir, fontsDir: join(outDir, 'fonts'),
  pageFiles: [join(here, 'game/index.html'), script, ...(html ? [html] : [])] });
copyFileSync(join(sourceDir, 'assets/fonts/LICENSE-Liberation'), join(outDir, 'fonts/LICENSE-Liberation'));
for (const file of readdirSync(join(sourceDir, 'assets/figures')).filter((name) => /^figure-\d\d(@2x)?\.png$/.test(name)))
  copyFileSync(join(sourceDir, 'assets/figures', file), join(outDir, 'figures', file));
await placeMedia(outDir, moduleDir);
// Last of all: the worker keeps every file that is in the folder by now.
await buildOffline(outDir);

if (tarball) {
  // The same bytes from the same files: no owners, times or order of the machine's.
  const files = execFileSync('find', ['.', '-type', 'f'], { cwd: outDir, encoding: 'utf8' }).split('\n').filter(Boolean).sort();
  execFileSync('tar', ['--create', '--use-compress-program=gzip -n -9', '--owner=0', '--group=0', '--numeric-owner', '--mtime=@0',
    '--file', tarball, '--transform', 's,^\\.,brindova-web,', ...files], { cwd: outDir });
}
