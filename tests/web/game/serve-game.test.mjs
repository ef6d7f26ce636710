// The local server of scripts/play-web answers single byte ranges, as a browser asks them for a
// <video>: 206 with Content-Range for a range in the file, 416 with the file's size for one that
// lies past it, the whole file for no range or one it does not take, a range of the file's own
// bytes where it would otherwise gzip; a file it keeps gzipped is served as it is now. See issue 24.
// Hostile requests, sent raw where a client would have normalised them, get their 400, 403, 404 or
// 405 and leave the server serving; every answer says nosniff. See issue 33.
//   node serve-game.test.mjs
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { byteRange, requestedPath, serveFolder } from '../../../web/serve-game.mjs';

// The header read alone, on a file of 1000 bytes (and an empty one).
const cases = [
  [undefined, 1000, null],
  ['bytes=0-', 1000, { start: 0, end: 999 }],
  ['bytes=0-0', 1000, { start: 0, end: 0 }],
  ['bytes=100-199', 1000, { start: 100, end: 199 }],
  ['bytes=900-5000', 1000, { start: 900, end: 999 }],
  ['bytes=999-', 1000, { start: 999, end: 999 }],
  ['bytes=-100', 1000, { start: 900, end: 999 }],
  ['bytes=-5000', 1000, { start: 0, end: 999 }],
  ['bytes = 10 - 19', 1000, { start: 10, end: 19 }],
  ['bytes=1000-', 1000, 'unsatisfiable'],
  ['bytes=1000-1005', 1000, 'unsatisfiable'],
  ['bytes=-0', 1000, 'unsatisfiable'],
  ['bytes=0-', 0, 'unsatisfiable'],
  ['bytes=-10', 0, 'unsatisfiable'],
  ['bytes=200-100', 1000, null],
  ['bytes=0-10,20-30', 1000, null],
  ['bytes=-', 1000, null],
  ['items=0-10', 1000, null],
  ['bytes=a-b', 1000, null],
];
for (const [header, size, want] of cases)
  assert.deepEqual(byteRange(header, size), want, `${header} of ${size} bytes`);

// The target of a request read alone: null where it cannot be decoded.
for (const [target, want] of [
  ['/', '/index.html'], ['/fonts/', '/fonts/index.html'], ['/game.js?x=1', '/game.js'], ['/%D0%B8%D0%B3%D1%80%D0%B0', '/игра'],
  ['/%', null], ['/%zz', null], ['/%c0%ae', null], ['/%E0%A4%A', null], ['/%00', null], ['//', null],
])
  assert.equal(requestedPath(target)?.file ?? null, want, target);

// The served folder lies beside another, whose file no request may reach.
const top = mkdtempSync(join(tmpdir(), 'brindova-serve-'));
const folder = join(top, 'site');
mkdirSync(folder);
mkdirSync(join(top, 'site-other'));
const secret = 'not to be served';
writeFileSync(join(top, 'secret.txt'), secret);
writeFileSync(join(top, 'site-other', 'secret.txt'), secret);
const page = '<!doctype html><title>Brindova</title>\n';
writeFileSync(join(folder, 'index.html'), page);
const video = Buffer.alloc(300_000);
for (let i = 0; i < video.length; ++i) video[i] = (i * 7 + (i >> 8)) & 0xff;
writeFileSync(join(folder, 'intro.webm'), video);
const script = Buffer.from('const game = "' + 'x'.repeat(5000) + '";\n');
writeFileSync(join(folder, 'game.js'), script);
const server = await serveFolder(folder);

function get(path, headers = {}, method = 'GET') {
  return new Promise((done, fail) => {
    const asked = request(server.origin + path, { method, headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    });
    asked.on('error', fail);
    asked.end();
  });
}

// One request as bytes on a socket of its own, as no client library would send it; the answer's
// status and headers, read until the server closes the connection.
function sendRaw(bytes) {
  return new Promise((done, fail) => {
    const socket = connect(Number(new URL(server.origin).port), '127.0.0.1');
    const parts = [];
    socket.setTimeout(20_000, () => socket.destroy(new Error('no answer in 20 s')));
    socket.on('data', (part) => parts.push(part));
    socket.on('error', fail);
    socket.on('close', () => {
      const text = Buffer.concat(parts).toString('latin1');
      const [head, ...body] = text.split('\r\n\r\n');
      const [statusLine, ...lines] = head.split('\r\n');
      const headers = Object.fromEntries(lines.map((line) => {
        const colon = line.indexOf(':');
        return [line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim()];
      }));
      done({ status: Number(/^HTTP\/1\.1 (\d{3}) /.exec(statusLine)?.[1]), headers, body: body.join('\r\n\r\n') });
    });
    socket.write(bytes);
  });
}

const request11 = (line, headers = '') => `${line} HTTP/1.1\r\nHost: 127.0.0.1\r\n${headers}Connection: close\r\n\r\n`;
const hostile = [
  // Paths that cannot be decoded: once, any of them ended the server.
  [request11('GET /%'), 400],
  [request11('GET /%zz'), 400],
  [request11('GET /%c0%ae'), 400],
  [request11('GET /%E0%A4%A'), 400],
  [request11('GET /%c0%ae%c0%ae/secret.txt'), 400],
  [request11('HEAD /%'), 400],
  [request11('GET /index.html%00.png'), 400],
  [request11('GET //'), 400],
  // Ways out of the folder: normalised by the URL's own rules, or refused.
  [request11('GET /../secret.txt'), 404],
  [request11('GET /%2e%2e/secret.txt'), 404],
  [request11('GET /..%2fsecret.txt'), 403],
  [request11('GET /%2e%2e%2f%2e%2e%2fsecret.txt'), 403],
  [request11('GET /..%2fsite-other%2fsecret.txt'), 403],
  [request11('GET /..\\secret.txt'), 404],
  // Methods other than GET and HEAD.
  ...['POST', 'PUT', 'DELETE', 'PATCH', 'OPTIONS', 'TRACE'].map((method) => [request11(`${method} /index.html`, 'Content-Length: 0\r\n'), 405]),
  [request11('CONNECT 127.0.0.1:22'), 405],
  // What Node reads before the server sees it.
  [request11('BREW /index.html'), 400],
  ['\x00\x01\x02 not HTTP at all\r\n\r\n', 400],
  ['GET /index.html HTTP/1.1\r\nConnection: close\r\n\r\n', 400],
  [request11('GET /index.html', 'Transfer-Encoding: chunked\r\nContent-Length: 5\r\n'), 400],
  [request11('GET /index.html', `X-Long: ${'a'.repeat(100_000)}\r\n`), 431],
  [request11('GET /index.html', 'Expect: the unexpected\r\n'), 417],
  // The proxy's form of a target: this server's own file.
  [request11('GET http://elsewhere.example/index.html'), 200],
];

try {
  for (const [bytes, status] of hostile) {
    const what = JSON.stringify(bytes.slice(0, 60));
    const answer = await sendRaw(bytes);
    assert.equal(answer.status, status, what);
    assert.equal(answer.headers['x-content-type-options'], 'nosniff', what);
    if (status === 405) assert.equal(answer.headers.allow, 'GET, HEAD', what);
    assert.ok(!answer.body.includes(secret), what);
    // And the server goes on serving.
    const next = await get('/');
    assert.equal(next.status, 200, `after ${what}`);
    assert.equal(next.body.toString(), page, `after ${what}`);
  }

  const whole = await get('/intro.webm');
  assert.equal(whole.status, 200);
  assert.equal(whole.headers['accept-ranges'], 'bytes');
  assert.ok(whole.body.equals(video));

  // A browser's first ask for a video, then one from the middle, and the last bytes.
  for (const [header, start, end] of [['bytes=0-', 0, 299_999], ['bytes=123456-234567', 123_456, 234_567], ['bytes=-1000', 299_000, 299_999], ['bytes=299999-400000', 299_999, 299_999]]) {
    const part = await get('/intro.webm', { range: header });
    assert.equal(part.status, 206, header);
    assert.equal(part.headers['content-range'], `bytes ${start}-${end}/300000`, header);
    assert.equal(Number(part.headers['content-length']), end - start + 1, header);
    assert.ok(part.body.equals(video.subarray(start, end + 1)), header + ': the bytes of the file');
  }
  for (const header of ['bytes=300000-', 'bytes=-0']) {
    const past = await get('/intro.webm', { range: header });
    assert.equal(past.status, 416, header);
    assert.equal(past.headers['content-range'], 'bytes */300000', header);
    assert.equal(past.body.length, 0);
  }
  // Several ranges at once: the whole file, which a server may send in their place.
  const several = await get('/intro.webm', { range: 'bytes=0-9,20-29' });
  assert.equal(several.status, 200);
  assert.ok(several.body.equals(video));

  // A file the server gzips: a range of it is of the file's own bytes, not gzipped.
  const gzipped = await get('/game.js', { 'accept-encoding': 'gzip' });
  assert.equal(gzipped.headers['content-encoding'], 'gzip');
  const scriptPart = await get('/game.js', { 'accept-encoding': 'gzip', range: 'bytes=6-9' });
  assert.equal(scriptPart.status, 206);
  assert.equal(scriptPart.headers['content-encoding'], undefined);
  assert.equal(scriptPart.body.toString(), 'game');
  // The gzipped copy is kept, but never past a change of the file (a rebuild while the page is served).
  assert.ok(gunzipSync(gzipped.body).equals(script));
  const rebuilt = Buffer.from('const game = "rebuilt";\n');
  writeFileSync(join(folder, 'game.js'), rebuilt);
  assert.ok(gunzipSync((await get('/game.js', { 'accept-encoding': 'gzip' })).body).equals(rebuilt), 'the file as it is now');

  // HEAD: the headers of the answer, no body.
  const head = await get('/intro.webm', { range: 'bytes=10-19' }, 'HEAD');
  assert.equal(head.status, 206);
  assert.equal(head.headers['content-length'], '10');
  assert.equal(head.body.length, 0);

  const missing = await get('/missing.webm', { range: 'bytes=0-' });
  assert.equal(missing.status, 404);
  // Every answer names its type for good.
  for (const answer of [whole, several, gzipped, scriptPart, head, missing])
    assert.equal(answer.headers['x-content-type-options'], 'nosniff');
  assert.deepEqual(server.requests.filter((entry) => entry.url === '/intro.webm').map((entry) => entry.status),
    [200, 206, 206, 206, 206, 416, 416, 200, 206]);
} finally {
  await server.close();
  rmSync(top, { recursive: true, force: true });
}
console.log('the local server answers single byte ranges, and hostile requests without stopping');
