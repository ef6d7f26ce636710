// Offline play in a headless browser (chromium, firefox or webkit): the manifest read without errors and
// the page installable (in Chromium, which says so); after a first visit to a page built with the
// offline worker, the server is stopped and a reload starts the page from the worker's
// cache, whose sounds decode and play and whose intro plays (the <video>'s byte ranges answered
// from the cache); a new build's worker takes over with a cache of its own and deletes the old one.
// With the built game's folder, the game itself too: after a first visit and a game started, the
// server is stopped, and a reload shows the start screen and starts a game that reaches its
// countdown. See issue 24. A first visit that never leaves the start screen keeps the files too,
// the worker asked for only once the page has loaded; offline, the page opens at the addresses a
// shared link gives it (`/?utm_source=chat`, `/index.html?x=1`). See issue 33.
//
//   node offline.test.mjs chromium|firefox|webkit [GAME_DIR]
import assert from 'node:assert/strict';
import { appendFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { buildOffline } from '../../../web/build/build-offline.mjs';
import { engineArgument, launch, makePageFolder, openTestPage, serve } from './harness.mjs';

const [engine, gameDir] = process.argv.slice(2);
const browserName = engineArgument(engine, 'node offline.test.mjs ENGINE [GAME_DIR]');

const cacheNames = (page) => page.evaluate(() => caches.keys());
const cachedPaths = (page, name) => page.evaluate(async (name) => {
  const cache = await caches.open(name);
  return (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1)).sort();
}, name);
// Until the worker of this build is the active one and its cache is filled.
const workerActive = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.ready;
  return registration.active.scriptURL;
});

const folder = await makePageFolder();
let server = null;
const browser = await launch(browserName);
try {
  await test('a page built with the worker plays from its cache with no network, and a new build\'s cache replaces the old', async () => {
    const first = await buildOffline(folder.dir);
    server = await serve(folder.dir);
    const port = server.port;
    const { page, errors } = await openTestPage(browser, server.origin);

    // The first visit: the worker keeps every file of the folder.
    assert.equal(await page.evaluate(() => window.mediaTest.registerOfflinePlay()), true);
    await workerActive(page);
    assert.deepEqual(await cacheNames(page), [first.cacheName]);
    assert.deepEqual(await cachedPaths(page, first.cacheName), first.files);
    for (const file of ['index.html', 'page.js', 'manifest.webmanifest', 'icons/icon.svg', 'icons/icon-192.png', 'media/heart.mp3', 'media/intro.webm'])
      assert.ok(first.files.includes(file), `${file} is not kept`);

    if (browserName === 'chromium') {
      // The manifest as the browser reads it, and what it says of installing the page.
      const session = await page.createCDPSession();
      const manifest = await session.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, [], JSON.stringify(manifest.errors));
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], 'the page cannot be installed');
    }

    // No network: the server is gone, and the page starts and plays from the cache.
    await server.close();
    server = null;
    await page.reload({ waitUntil: 'load' });
    await page.waitForSelector('body[data-ready="yes"]', { timeout: 60_000 });
    await page.evaluate(() => {
      window.mediaTest.make({});
      window.mediaTest.unlockOnClick();
    });
    await page.click('#unlock');
    await page.evaluate(() => window.mediaTest.decoded());
    assert.deepEqual(await page.evaluate(() => window.mediaTest.warnings()), []);
    await page.evaluate(() => window.mediaTest.run([['openAndPlay', 'mp2', 'heart.mp3'], ['setRepeatCount', 'mp2', 0],
      ['openAndPlay', 'MediaPlayer1', 'intro.avi']]));
    await page.waitForFunction(() => window.mediaTest.calls().some((c) => c.op === 'start'), { timeout: 30_000 });
    await page.waitForFunction(() => window.mediaTest.video().currentTime > 1, { timeout: 30_000, polling: 50 });
    assert.deepEqual(await page.evaluate(() => window.mediaTest.warnings()), []);
    assert.deepEqual(errors, []);

    // A new build: the worker of the new build takes over with its own cache, the old one goes.
    appendFileSync(join(folder.dir, 'page.js'), '\n// the next build\n');
    const second = await buildOffline(folder.dir);
    assert.notEqual(second.cacheName, first.cacheName);
    server = await serve(folder.dir, port);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction((name) => caches.keys().then((names) => names.length === 1 && names[0] === name),
      { timeout: 60_000, polling: 100 }, second.cacheName);
    await page.close();
    await server.close();
    server = null;
  });
  await test('the game\'s page starts a game from the cache with no network', { skip: !gameDir }, async () => {
    // The game's own page, as a player first visits it and comes back with no network.
    server = await serve(gameDir);
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const startAGame = async () => {
      await page.waitForSelector('.start-screen', { timeout: 60_000 });
      await page.waitForSelector('#Frame3', { timeout: 60_000 });
      await page.click('.start-screen');
      // The intro plays to its end (or is refused), then the countdown shows its first digit.
      await page.waitForFunction(() => document.getElementById('Frame3').hidden
        && !document.getElementById('Label3').hidden && document.getElementById('Label3').textContent === '3',
      { timeout: 60_000, polling: 50 });
    };
    const origin = server.origin;
    // The first visit: the start screen only, never pressed.
    await page.goto(origin + '/', { waitUntil: 'load' });
    await page.waitForSelector('#Frame3', { timeout: 60_000 });
    await workerActive(page);
    assert.equal(await page.evaluate(() => document.body.dataset.phase), 'start', 'the first visit started a game');
    const [gameCache] = await cacheNames(page);
    for (const file of ['index.html', 'game.js', 'module-start.js', 'brindova-web.wasm', 'fonts/BrindovaSans-Regular.woff2', 'media/intro.webm'])
      assert.ok((await cachedPaths(page, gameCache)).includes(file), `the game's ${file} is not kept`);
    // Kept with its type, so that the page compiles it while it streams from the cache too.
    assert.equal(await page.evaluate(async (name) => (await (await caches.open(name)).match('brindova-web.wasm'))?.headers.get('content-type'), gameCache),
      'application/wasm');
    // The worker came after the page's own files, the first paint's and the module's.
    const asked = server.requests;
    const workerAsked = asked.indexOf('/service-worker.js');
    assert.ok(workerAsked >= 0, 'the worker was never asked for');
    for (const file of ['/', '/game.js', '/brindova-web.wasm'])
      assert.ok(asked.indexOf(file) >= 0 && asked.indexOf(file) < workerAsked, `${file} was asked for after the worker: ${asked.join(' ')}`);
    await server.close();
    server = null;
    // No network: the page itself, and the page under a shared link's query, each start a game.
    await page.reload({ waitUntil: 'load' });
    await startAGame();
    for (const address of ['/?utm_source=chat', '/index.html?x=1']) {
      await page.goto(origin + address, { waitUntil: 'load' });
      await startAGame();
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
} finally {
  await browser.close();
  if (server)
    await server.close();
  folder.remove();
}
