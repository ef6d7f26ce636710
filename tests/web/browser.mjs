// The pages in a headless browser, started as a test machine has it (root, no display), and the
// collector's page on a local server that logs every request.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

// The npm packages are web/'s (web/package-lock.json).
const puppeteer = createRequire(join(dirname(fileURLToPath(import.meta.url)), '../../web/package.json'))('puppeteer-core');

export const browsers = {
  chromium: { browser: 'chrome', executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] },
  firefox: { browser: 'firefox', executablePath: '/usr/bin/firefox-esr', args: [] },
};

// Serves the built page directory; `requests` lists every request it was asked, with its time.
export async function servePages(dir) {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push({ url: request.url, at: performance.now() });
    try {
      const body = readFileSync(join(dir, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
      response.writeHead(200, { 'content-type': request.url.endsWith('.html') ? 'text/html; charset=utf-8' : 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

// `more` adds to the launch: `args`, and `ignoreDefaultArgs` to leave out some of puppeteer's own.
export async function launch(name, more = {}) {
  const options = browsers[name];
  return puppeteer.launch({
    browser: options.browser,
    executablePath: options.executablePath,
    headless: true,
    protocolTimeout: 300_000,
    ...more,
    args: [...options.args, ...(more.args ?? [])],
  });
}

// Opens the page and waits until its worker is ready. Every request the page makes from the
// first is logged in `requests` (the browser's own log).
export async function openCollector(browser, url) {
  const page = await browser.newPage();
  const requests = [];
  page.on('request', (request) => requests.push({ url: request.url(), at: performance.now() }));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="yes"]', { timeout: 60_000 });
  return { page, requests, loadedAt: performance.now() };
}

export async function waitForPhase(page, phases, timeout = 120_000) {
  await page.waitForFunction(
    (wanted) => wanted.includes(document.body.dataset.phase),
    { timeout, polling: 50 },
    phases,
  );
  return page.evaluate(() => window.brindovaCollector.state());
}

export async function chooseFiles(page, selector, files) {
  const input = await page.$(selector);
  await input.uploadFile(...files);
}
