// Makes a built page folder installable and playable offline: puts the web app manifest and the
// icons in it, then writes service-worker.js, which keeps every file of the folder in a cache named
// after a hash of their names and contents, so that each new build replaces the old cache. Run it
// last, once everything else is in the folder.
//
//   node web/build/build-offline.mjs PAGE_DIR
//
// or, from the page's build script: import { buildOffline } from '.../build-offline.mjs'.
import * as esbuild from 'esbuild';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { browserScript } from './browser-script.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const offline = join(root, 'web/game/offline');

export const workerFile = 'service-worker.js';

// What the folder serves but never keeps: the worker itself and the archive of the folder.
function kept(path) {
  return path !== workerFile && !path.endsWith('.tar.gz') && !path.split('/').some((part) => part.startsWith('.'));
}

function filesUnder(dir, prefix = '') {
  const found = [];
  for (const entry of readdirSync(join(dir, prefix), { withFileTypes: true })) {
    const path = prefix ? `${prefix}/${entry.name}` : entry.name;
    if (entry.isDirectory())
      found.push(...filesUnder(dir, path));
    else if (entry.isFile())
      found.push(path);
  }
  return found;
}

/** Places the manifest and its icons in `pageDir`. */
export function placeManifest(pageDir) {
  mkdirSync(join(pageDir, 'icons'), { recursive: true });
  copyFileSync(join(offline, 'manifest.webmanifest'), join(pageDir, 'manifest.webmanifest'));
  copyFileSync(join(root, 'packaging/org.brindova.brindova.svg'), join(pageDir, 'icons/icon.svg'));
  for (const size of [192, 512])
    copyFileSync(join(root, `assets/web/icon-${size}.png`), join(pageDir, `icons/icon-${size}.png`));
}

/** The files the worker keeps, relative to `pageDir`, and the cache's name from their contents. */
export function precacheList(pageDir) {
  const files = filesUnder(pageDir).map((path) => path.split(sep).join('/')).filter(kept).sort();
  const hash = createHash('sha256');
  for (const file of files) {
    hash.update(file).update('\0');
    hash.update(readFileSync(join(pageDir, file))).update('\0');
  }
  return { files, cacheName: `brindova-${hash.digest('hex').slice(0, 16)}` };
}

/** Writes the manifest, the icons and service-worker.js into `pageDir`; returns the cache's name and files. */
export async function buildOffline(pageDir) {
  placeManifest(pageDir);
  const { files, cacheName } = precacheList(pageDir);
  await esbuild.build({
    entryPoints: [join(offline, 'service-worker.ts')],
    outfile: join(pageDir, workerFile),
    ...browserScript,
    minify: true,
    define: { BRINDOVA_CACHE_NAME: JSON.stringify(cacheName), BRINDOVA_PRECACHE: JSON.stringify(files) },
  });
  return { cacheName, files };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [pageDir] = process.argv.slice(2);
  if (!pageDir) {
    console.error('usage: node build-offline.mjs PAGE_DIR');
    process.exit(2);
  }
  const { cacheName, files } = await buildOffline(resolve(pageDir));
  console.log(`${relative(process.cwd(), join(pageDir, workerFile))}: ${files.length} files kept in ${cacheName}`);
}
