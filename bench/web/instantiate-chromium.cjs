// Time to instantiate the page's module in headless Chromium (puppeteer-core drives Debian's
// /usr/bin/chromium; nothing is downloaded): a page served from a local HTTP server loads
// brindova-web.js and times loadBrindova() from its call to a coder that answers, with the
// module fetched and compiled (streaming) in that time. Each load is a fresh browser context
// with the cache off; prints per load, in ms: the whole load, then the script's download and run,
// the module's download, its compilation, and its instantiation with the runtime's start.
//   node instantiate-chromium.cjs WEB_BUILD_DIR [LOADS]
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const dir = path.resolve(process.argv[2]);
const loads = Number(process.argv[3] || 10);
const page = `<!doctype html><meta charset="utf-8"><script>window.scriptRequested = performance.now();</script>
<script src="brindova-web.js"></script>
<script>
window.scriptRun = performance.now();
// The whole load as a page does it (streaming fetch and compile, then instantiate), and then its
// parts one by one on a fresh fetch: download, compile, instantiate with the runtime's start.
window.measure = async () => {
  let start = performance.now();
  let brindova = await loadBrindova();
  brindova.coder.checkKey('0'.repeat(64));
  const whole = performance.now() - start;
  start = performance.now();
  const bytes = await (await fetch('brindova-web.wasm', { cache: 'no-store' })).arrayBuffer();
  const fetched = performance.now();
  const module = await WebAssembly.compile(bytes);
  const compiled = performance.now();
  brindova = await loadBrindova({ wasmModule: module });
  brindova.coder.checkKey('0'.repeat(64));
  const instantiated = performance.now();
  return [whole, window.scriptRun - window.scriptRequested, fetched - start, compiled - fetched, instantiated - compiled];
};
</script>`;
const types = { '.js': 'text/javascript', '.wasm': 'application/wasm' };

// The files are served from a process of their own, from memory, so that neither the disk nor this
// process's work with the browser delays a response.
function serve() {
  const files = new Map();
  for (const name of fs.readdirSync(dir)) {
    if (types[path.extname(name)]) files.set(name, fs.readFileSync(path.join(dir, name)));
  }
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://localhost').pathname);
    if (name === '' || name === 'index.html') {
      response.writeHead(200, { 'content-type': 'text/html' });
      return response.end(page);
    }
    if (!files.has(name)) {
      response.writeHead(404);
      return response.end();
    }
    response.writeHead(200, { 'content-type': types[path.extname(name)] });
    response.end(files.get(name));
  });
  server.listen(0, '127.0.0.1', () => process.send(server.address().port));
}

if (process.argv[4] === '--serve') {
  serve();
  return;
}

(async () => {
  const server = require('child_process').fork(__filename, [dir, String(loads), '--serve']);
  const port = await new Promise((resolve) => server.once('message', resolve));
  const url = `http://127.0.0.1:${port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brindova-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  try {
    for (let i = 0; i < loads; ++i) {
      const context = await browser.createBrowserContext();
      const tab = await context.newPage();
      await tab.setCacheEnabled(false);
      await tab.goto(url, { waitUntil: 'load' });
      console.log((await tab.evaluate(() => window.measure())).map((ms) => ms.toFixed(2)).join(' '));
      await context.close();
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
