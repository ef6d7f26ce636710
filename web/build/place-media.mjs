// Puts the game's media files into a built page folder, in its media/ folder: the sounds the module
// names (vocabulary().sounds), as the desktop plays them, and the intro as its WebM (VP9 + Opus),
// made by tools/media/make-media from the same frames and jingle as intro.avi.
//
//   node web/build/place-media.mjs PAGE_DIR MODULE_DIR
//
// or, from the page's build script: import { placeMedia } from '.../place-media.mjs'.
import { copyFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

/** The sounds the game plays, by the module in `moduleDir`. */
export async function gameSounds(moduleDir) {
  const { loadBrindova } = createRequire(import.meta.url)(resolve(moduleDir, 'brindova-web.js'));
  const brindova = await loadBrindova({ wasmUrl: resolve(moduleDir, 'brindova-web.wasm') });
  return brindova.vocabulary().sounds;
}

/** Each served file and the committed file it is. */
export function mediaSources(sounds) {
  return { 'intro.webm': 'assets/web/intro.webm', ...Object.fromEntries(sounds.map((name) => [name, `assets/media/${name}`])) };
}

export async function placeMedia(pageDir, moduleDir) {
  mkdirSync(join(pageDir, 'media'), { recursive: true });
  for (const [served, source] of Object.entries(mediaSources(await gameSounds(moduleDir))))
    copyFileSync(join(root, source), join(pageDir, 'media', served));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [pageDir, moduleDir] = process.argv.slice(2);
  if (!pageDir || !moduleDir) {
    console.error('usage: node place-media.mjs PAGE_DIR MODULE_DIR');
    process.exit(2);
  }
  await placeMedia(resolve(pageDir), resolve(moduleDir));
}
