// Serves a static folder over HTTP on the loopback, with the types a browser insists on (the
// style, the scripts, the module, the fonts and pictures), gzipped where the browser accepts it
// as any web server would, and a single byte range where one is asked (a <video> asks for them);
// every request is logged in `requests`. Whatever comes in, it answers and keeps serving: a path
// that cannot be decoded is a 400, a method other than GET and HEAD a 405, and no answer lets a
// browser guess another type than the one it names (`X-Content-Type-Options: nosniff`).
//   node serve-game.mjs DIR [PORT]     prints the address in one line and serves until stopped
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.ttf': 'font/ttf', '.woff2': 'font/woff2', '.mp3': 'audio/mpeg',
  '.webm': 'video/webm', '.svg': 'image/svg+xml', '.txt': 'text/plain; charset=utf-8',
};
const compressible = new Set(['.html', '.css', '.js', '.mjs', '.wasm', '.json', '.webmanifest', '.ttf', '.svg', '.txt']);

/** The type a file is served as, by its name: the one table of types of every local server. */
export function contentType(file) {
  return types[extname(file)] ?? 'application/octet-stream';
}

/**
 * The one byte range a `Range` header asks of a file of `size` bytes: { start, end } (end
 * included); 'unsatisfiable' where none of it lies in the file; null for the whole file (no
 * header, another unit, several ranges, or a header that cannot be read, which a server may ignore).
 */
export function byteRange(header, size) {
  if (header === undefined) return null;
  const form = /^\s*bytes\s*=\s*(\d*)\s*-\s*(\d*)\s*$/.exec(header);
  if (form === null || (form[1] === '' && form[2] === '')) return null;
  if (form[1] === '') {
    // The last N bytes.
    const suffix = Number(form[2]);
    if (suffix === 0 || size === 0) return 'unsatisfiable';
    return { start: Math.max(0, size - suffix), end: size - 1 };
  }
  const start = Number(form[1]);
  const end = form[2] === '' ? Infinity : Number(form[2]);
  if (end < start) return null;
  if (start >= size) return 'unsatisfiable';
  return { start, end: Math.min(end, size - 1) };
}

const allowed = 'GET, HEAD';

function rawAnswer(status, headers = '') {
  return `HTTP/1.1 ${status}\r\nx-content-type-options: nosniff\r\n${headers}content-length: 0\r\nconnection: close\r\n\r\n`;
}

/**
 * The path a request's target names, decoded: { url, file } (a folder's `index.html` for a path
 * that ends in `/`), or null where it cannot be read: a percent sign not followed by two hex
 * digits, bytes that are not UTF-8 (`/%c0%ae`, an overlong dot), a NUL, or no path at all.
 */
export function requestedPath(target) {
  let url;
  try {
    url = new URL(target, 'http://localhost');
  } catch {
    return null;
  }
  let file;
  try {
    file = decodeURIComponent(url.pathname);
  } catch {
    return null;
  }
  if (file.includes('\0')) return null;
  if (file.endsWith('/')) file += 'index.html';
  return { url: url.pathname, file };
}

/**
 * Answers a GET or HEAD of `body` as a file of `type`: the one byte range asked for (206), 416 for
 * one past its end, else the whole (200, gzipped by `gzip` where the browser takes it). Returns
 * the status and the bytes sent.
 */
export async function sendBytes(request, response, body, type, { gzip = null, headers: more = {} } = {}) {
  const headers = { 'content-type': type, 'cache-control': 'no-cache', 'accept-ranges': 'bytes', vary: 'accept-encoding', ...more };
  // A range is of the file's own bytes, never of a gzipped copy.
  const range = byteRange(request.headers.range, body.length);
  if (range === 'unsatisfiable') {
    response.writeHead(416, { ...headers, 'content-range': `bytes */${body.length}` }).end();
    return { status: 416, bytes: 0 };
  }
  let status = 200;
  if (range !== null) {
    status = 206;
    headers['content-range'] = `bytes ${range.start}-${range.end}/${body.length}`;
    body = body.subarray(range.start, range.end + 1);
  } else if (gzip !== null && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
    body = await gzip(body);
    headers['content-encoding'] = 'gzip';
  }
  headers['content-length'] = body.length;
  response.writeHead(status, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
  return { status, bytes: body.length };
}

/**
 * Serves `dir` on `host`:`port` (0: one the system picks). `intercept({ request, response, path,
 * entry })`, where given, may answer a request itself (a test's damaged forms of the files) and
 * returns true when it has.
 */
export async function serveFolder(dir, port = 0, host = '127.0.0.1', { intercept } = {}) {
  const root = resolve(dir);
  const requests = [];
  // Each file is compressed once, as a web server keeps its files compressed, and afresh when it
  // changes on disk: compressing on every request held the page's first paint back.
  const gzipped = new Map();
  const gzippedCopy = async (file, body) => {
    const { size, mtimeMs } = await stat(file);
    const kept = gzipped.get(file);
    if (kept?.size === size && kept.mtimeMs === mtimeMs) return kept.body;
    const copy = gzipSync(body);
    // Kept only if the file read is the file as it stands.
    if (body.length === size) gzipped.set(file, { size, mtimeMs, body: copy });
    return copy;
  };
  // A request of HTTP/1.1 without a Host is refused here rather than by Node, so that its 400 carries
  // the same headers as every other answer.
  const server = createServer({ requireHostHeader: false }, async (request, response) => {
    response.setHeader('x-content-type-options', 'nosniff');
    const entry = { url: request.url, at: performance.now(), status: 200, bytes: 0 };
    requests.push(entry);
    const answer = (status, headers = {}) => {
      entry.status = status;
      response.writeHead(status, headers).end();
    };
    try {
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        answer(405, { allow: allowed });
        return;
      }
      const path = requestedPath(request.url);
      if (path === null || (request.httpVersion === '1.1' && request.headers.host === undefined)) {
        answer(400);
        return;
      }
      entry.url = path.url;
      const file = normalize(join(root, path.file));
      if (!file.startsWith(root + '/')) {
        answer(403);
        return;
      }
      if (intercept !== undefined && (await intercept({ request, response, path: path.url, entry }))) return;
      await sendFile(request, response, file, entry);
    } catch (error) {
      // Whatever went wrong with one request, the server goes on serving the next.
      console.error(`serve-game: ${request.method} ${request.url}: ${error.message}`);
      if (response.headersSent) response.destroy();
      else answer(500);
    }
  });

  async function sendFile(request, response, file, entry) {
    let body;
    try {
      body = await readFile(file);
    } catch {
      entry.status = 404;
      response.writeHead(404).end();
      return;
    }
    const gzip = compressible.has(extname(file)) ? (whole) => gzippedCopy(file, whole) : null;
    Object.assign(entry, await sendBytes(request, response, body, contentType(file), { gzip }));
  }

  // What Node answers by itself (a request it cannot parse, an Expect it does not know, CONNECT)
  // carries the same header, and never ends the server.
  server.on('clientError', (error, socket) => {
    if (error.code === 'ECONNRESET' || !socket.writable) {
      socket.destroy();
      return;
    }
    const status = error.code === 'HPE_HEADER_OVERFLOW' ? '431 Request Header Fields Too Large' : '400 Bad Request';
    socket.end(rawAnswer(status));
  });
  server.on('checkExpectation', (request, response) => {
    response.setHeader('x-content-type-options', 'nosniff');
    response.writeHead(417).end();
  });
  server.on('connect', (request, socket) => {
    socket.on('error', () => socket.destroy());
    socket.end(rawAnswer('405 Method Not Allowed', `allow: ${allowed}\r\n`));
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, done);
  });
  const address = server.address();
  return {
    origin: `http://${host}:${address.port}`,
    requests,
    close: () => new Promise((done) => {
      server.closeAllConnections?.();
      server.close(done);
    }),
  };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node serve-game.mjs DIR [PORT]');
    process.exit(2);
  }
  const server = await serveFolder(dir, Number(port ?? 8000));
  console.log(`Brindova: ${server.origin}/ (Ctrl+C stops the server)`);
}
