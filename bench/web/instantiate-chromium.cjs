// Time to instantiate the page's module in headless Chromium (puppeteer-core drives Debian's
// /usr/bin/chromium; nothing is downloaded): a page served from a local HTTP server loads
// brindova-web.js and times loadBrindova() from its call to a coder that answers, with the
// module fetched and compiled (streaming) in that time. Each load is a fresh browser context
// with the cache off; prints one time in ms per load.
//   node instantiate-chromium.cjs WEB_BUILD_DIR [LOADS]
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const dir = process.argv[2];
const loads = Number(process.argv[3] || 10);
const page = `<!doctype html><meta charset="utf-8"><script src="brindova-web.js"></script>
<script>
window.measure = async () => {
  const start = performance.now();
  const brindova = await loadBrindova();
  brindova.coder.checkKey('0'.repeat(64));
  return performance.now() - start;
};
</script>`;
const types = { '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
  const name = path.basename(new URL(request.url, 'http://localhost').pathname);
  if (name === '' || name === 'index.html') {
    response.writeHead(200, { 'content-type': 'text/html' });
    return response.end(page);
  }
  const file = path.join(dir, name);
  if (!types[path.extname(name)] || !fs.existsSync(file)) {
    response.writeHead(404);
    return response.end();
  }
  response.writeHead(200, { 'content-type': types[path.extname(name)] });
  response.end(fs.readFileSync(file));
});

(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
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
      console.log((await tab.evaluate(() => window.measure())).toFixed(2));
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
