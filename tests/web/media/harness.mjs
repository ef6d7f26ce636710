// What the media tests and the sound-onset bench share: the test page bundled, a local server of
// the page, the media and their damaged forms, and the browsers as the other web tests start them.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

export const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../../..');
// The npm packages are installed in web/node_modules (scripts/install-web-deps).
const esbuild = createRequire(join(root, 'web/package.json'))('esbuild');
export { browsers, engineArgument, launch } from '../browser.mjs';
import { browserScript } from '../../../web/build/browser-script.mjs';
import { gameSounds, placeMedia } from '../../../web/build/place-media.mjs';
import { contentType, sendBytes, serveFolder } from '../../../web/serve-game.mjs';

// The content security policy the game's page has, with what its media and worker need.
export const contentSecurityPolicy =
  "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; media-src 'self'; " +
  "worker-src 'self'; manifest-src 'self'; img-src 'self'; style-src 'self'";


/**
 * The players' level and the intro's limits as the module hands them to the page (mediaLevels(),
 * the desktop's layout/MediaLevels.h), from the web build's module in `moduleDir` (default:
 * BRINDOVA_WEB_MODULE_DIR, or build-web/web).
 */
const moduleDir = () => resolve(process.env.BRINDOVA_WEB_MODULE_DIR || join(root, 'build-web/web'));

/** The sounds the game plays, by the module. */
export const soundFiles = await gameSounds(moduleDir());

export async function mediaLevels() {
  const { loadBrindova } = createRequire(import.meta.url)(join(moduleDir(), 'brindova-web.js'));
  return (await loadBrindova()).mediaLevels();
}

/** A folder with the test page (index.html, page.js) and the media as a page serves them; the page
 * hands the module's media levels to the host it makes. */
export async function makePageFolder() {
  const levels = await mediaLevels();
  const dir = mkdtempSync(join(tmpdir(), 'brindova-media-'));
  const bundle = await esbuild.build({
    ...browserScript,
    entryPoints: [join(here, 'media-test-page.ts')],
    write: false,
  });
  writeFileSync(join(dir, 'page.js'), bundle.outputFiles[0].text);
  writeFileSync(join(dir, 'index.html'),
    `<!doctype html><html lang="ru"><head><meta charset="utf-8">` +
    `<meta http-equiv="Content-Security-Policy" content="${contentSecurityPolicy}">` +
    `<link rel="manifest" href="manifest.webmanifest"><title>media</title></head>` +
    `<body><script src="brindova-web.js"></script><script src="page.js"></script></body></html>`);
  for (const file of ['brindova-web.js', 'brindova-web.wasm']) copyFileSync(join(moduleDir(), file), join(dir, file));
  await placeMedia(dir, moduleDir());
  return { dir, levels, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

/**
 * Serves `dir` as the game's local server does (web/serve-game.mjs: its types, its byte ranges),
 * and under four prefixes a damaged form of each file: /missing/ answers 404, /truncated/ serves
 * the file's first third as if it were whole, /cut/ states the whole length and closes the
 * connection after a third, /stalled/ states the whole length, sends a tenth and then nothing more.
 */
export async function serve(dir, port = 0) {
  // Damaged forms asked of files that are not there: a mistake of the test itself.
  const mistakes = [];
  const server = await serveFolder(dir, port, '127.0.0.1', {
    intercept: async ({ request, response, path, entry }) => {
      const damaged = /^\/(missing|truncated|cut|stalled)\/(.+)$/.exec(path);
      if (damaged === null) return false;
      const [, damage, rest] = damaged;
      let bytes = null;
      try {
        bytes = readFileSync(join(dir, rest));
      } catch {
        // no such file: 404 below
      }
      if (bytes === null && damage !== 'missing')
        mistakes.push(`${path}: no such file to damage`);
      if (bytes === null || damage === 'missing') {
        entry.status = 404;
        response.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
        return true;
      }
      if (damage === 'truncated') {
        Object.assign(entry, await sendBytes(request, response, bytes.subarray(0, Math.floor(bytes.length / 3)), contentType(rest)));
        return true;
      }
      response.writeHead(200, { 'content-type': contentType(rest), 'cache-control': 'no-cache', 'content-length': bytes.length });
      response.write(bytes.subarray(0, Math.floor(bytes.length / (damage === 'cut' ? 3 : 10))));
      if (damage === 'cut')
        setImmediate(() => response.destroy());
      return true; // stalled: the rest never comes
    },
  });
  const { port: servedPort } = new URL(server.origin);
  return {
    port: Number(servedPort),
    origin: server.origin,
    /** The paths asked for, in order. */
    get requests() {
      return server.requests.map((request) => request.url);
    },
    mistakes,
    close: server.close,
  };
}

/** A sound as the desktop's decoder gives it (ffmpeg drops the encoder's delay and padding as libmpg123 does): mono float samples at 44.1 kHz. */
export function referenceSamples(file) {
  const raw = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'f32le', '-ac', '1', '-ar', '44100', '-'], { maxBuffer: 64 << 20 });
  return new Float32Array(raw.buffer, raw.byteOffset, raw.byteLength / 4);
}

export function fromBase64(text) {
  const bytes = Buffer.from(text, 'base64');
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
}

export async function openTestPage(browser, origin, path = '/') {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(origin + path, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="yes"]', { timeout: 60_000 });
  return { page, errors };
}
