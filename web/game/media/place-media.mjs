// Puts the game's media files into a built page folder, in its media/ folder: the five sounds as
// the desktop plays them, and the intro as its WebM (VP9 + Opus), made by tools/media/make-media
// from the same frames and jingle as intro.avi.
//
//   node web/game/media/place-media.mjs PAGE_DIR
//
// or, from the page's build script: import { placeMedia } from '.../place-media.mjs'.
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

/** Each served file and the committed file it is. */
export const mediaSources = {
  'intro.webm': 'assets/web/intro.webm',
  'start.mp3': 'assets/media/start.mp3',
  'heart.mp3': 'assets/media/heart.mp3',
  'correct.mp3': 'assets/media/correct.mp3',
  'incorrect.mp3': 'assets/media/incorrect.mp3',
  'timeout.mp3': 'assets/media/timeout.mp3',
};

export function placeMedia(pageDir) {
  mkdirSync(join(pageDir, 'media'), { recursive: true });
  for (const [served, source] of Object.entries(mediaSources))
    copyFileSync(join(root, source), join(pageDir, 'media', served));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [pageDir] = process.argv.slice(2);
  if (!pageDir) {
    console.error('usage: node place-media.mjs PAGE_DIR');
    process.exit(2);
  }
  placeMedia(resolve(pageDir));
}
