// The local server of scripts/play-web answers single byte ranges, as a browser asks them for a
// <video>: 206 with Content-Range for a range in the file, 416 with the file's size for one that
// lies past it, the whole file for no range or one it does not take, a range of the file's own
// bytes where it would otherwise gzip; a file it keeps gzipped is served as it is now. See issue 24.
//   node serve-game.test.mjs
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { byteRange, serveFolder } from '../../../web/serve-game.mjs';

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

const folder = mkdtempSync(join(tmpdir(), 'brindova-serve-'));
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

try {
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

  assert.equal((await get('/missing.webm', { range: 'bytes=0-' })).status, 404);
  assert.deepEqual(server.requests.filter((entry) => entry.url === '/intro.webm').map((entry) => entry.status),
    [200, 206, 206, 206, 206, 416, 416, 200, 206]);
} finally {
  await server.close();
  rmSync(folder, { recursive: true, force: true });
}
console.log('the local server answers single byte ranges');
