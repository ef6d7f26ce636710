// The pages in a headless browser, started as a test machine has it (root, no display). They are
// served by the game's own local server, web/serve-game.mjs, which logs every request.
// Each test names its engine: Chromium and Firefox are driven by puppeteer, WebKit (the engine of
// Safari) over WebDriver by webdriver.mjs, behind the same part of puppeteer's Browser and Page.
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchWebKit } from './webdriver.mjs';

// The npm packages are web/'s (web/package-lock.json).
const puppeteer = createRequire(join(dirname(fileURLToPath(import.meta.url)), '../../web/package.json'))('puppeteer-core');

export const browsers = {
  chromium: { browser: 'chrome', executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] },
  firefox: { browser: 'firefox', executablePath: '/usr/bin/firefox-esr', args: [] },
  webkit: { webdriver: true, args: [] },
};
export const engines = Object.keys(browsers);

// The engine a test was given on its command line, or a usage message.
export function engineArgument(name, usage) {
  if (engines.includes(name)) return name;
  console.error(`usage: ${usage} (${engines.join('|')})`);
  process.exit(2);
}

// `more` adds to the launch: `args`, and `ignoreDefaultArgs` to leave out some of puppeteer's own.
export async function launch(name, more = {}) {
  const options = browsers[name];
  if (options === undefined) throw new Error(`no browser engine ${name}`);
  if (options.webdriver) return launchWebKit({ args: [...options.args, ...(more.args ?? [])] });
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
// first is logged in `requests` (the browser's own log; empty in WebKit).
export async function openCollector(browser, url) {
  const page = await browser.newPage();
  const requests = [];
  // WebKit over WebDriver hears no requests: there the server's own log is the only one.
  if (page.hearsRequests !== false) page.on('request', (request) => requests.push({ url: request.url(), at: performance.now() }));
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
