// WebKit (WebKitGTK's MiniBrowser, the engine of Safari) driven over W3C WebDriver by Debian's
// WebKitWebDriver, behind the part of puppeteer's Browser and Page that the web tests use, so that
// a test names its engine and runs the same steps in each. Plain HTTP from node: selenium 4 has no
// WebKitGTK module, and the protocol is a handful of JSON requests.
//
// MiniBrowser has no headless mode: each launch starts a private Xvfb on a display it picks
// (-displayfd), and WebKitWebDriver on a loopback port the OS picked.
//
// What classic WebDriver cannot do, and so this layer does not pretend to:
//  - no events from the page: 'pageerror' is heard from a listener put into the page after each
//    navigation, so an error thrown while the page loads is missed;
//  - no request interception, no CDP, no uploadFile outside an <input type=file> (sendKeys of a path);
//  - the viewport is the window's size less the window's own frame, measured and made up once.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:net';

export const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const driverTool = '/usr/bin/WebKitWebDriver';
const element = 'element-6066-11e4-a52e-4f735466cecf';

// The keys the tests press, as WebDriver's code points name them.
const keyCodes = {
  Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', Backspace: '\uE003', Space: ' ',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Home: '\uE011', End: '\uE010', PageUp: '\uE00E', PageDown: '\uE00F', Shift: '\uE008',
};

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Xvfb on the first free display; resolves to its number once it accepts clients.
function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let errors = '';
  xvfb.stderr.on('data', (chunk) => { errors += chunk; });
  return new Promise((resolve, reject) => {
    let out = '';
    xvfb.stdio[3].on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) resolve({ process: xvfb, display: ':' + out.trim() });
    });
    xvfb.on('exit', (status) => reject(new Error(`Xvfb ended with ${status}: ${errors}`)));
  });
}

async function until(condition, timeout, what) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

class Driver {
  constructor(origin) { this.origin = origin; }

  async send(method, path, body) {
    const response = await fetch(this.origin + path, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      const error = new Error(`WebDriver ${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
      error.webdriver = answer.value?.error;
      throw error;
    }
    return answer.value;
  }
}

// A source of a function made into a script that WebDriver runs: the arguments as JSON, and the
// value (or a thrown error) handed back through the asynchronous script's callback.
function scriptOf(fn, args) {
  const source = String(fn); // a function, or a function's source
  return `const done = arguments[arguments.length - 1];
    const args = JSON.parse(arguments[0]);
    Promise.resolve().then(() => (${source})(...args)).then(
      (value) => done({ value: value === undefined ? null : JSON.parse(JSON.stringify(value)) }),
      (error) => done({ error: String(error) + (error && error.stack ? ' at ' + error.stack : '') }));`;
}

// One WebDriver session: one MiniBrowser with its own website data (a browser context).
class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
    this.queue = Promise.resolve();
    this.current = null;
    this.idle = null; // a window left by a closed page, for the next page
    this.pages = new Set();
  }

  // Commands one at a time, each in its page's window.
  run(handle, command) {
    const next = this.queue.then(async () => {
      if (handle !== null && handle !== this.current) {
        await this.driver.send('POST', `/session/${this.id}/window`, { handle });
        this.current = handle;
      }
      return command((method, path, body) => this.driver.send(method, `/session/${this.id}${path}`, body));
    });
    this.queue = next.catch(() => {});
    return next;
  }

  async newPage() {
    let handle = this.idle;
    this.idle = null;
    if (handle === null)
      handle = (await this.run(null, (send) => send('POST', '/window/new', { type: 'tab' }))).handle;
    const page = new WebDriverPage(this, handle);
    this.pages.add(page);
    return page;
  }

  async close() {
    await this.driver.send('DELETE', `/session/${this.id}`).catch(() => {});
    this.driver.stop();
  }
}

class WebDriverPage {
  constructor(session, handle) {
    this.session = session;
    this.handle = handle;
    this.listeners = { pageerror: [] };
    this.hearsRequests = false; // the tests rely on the server's log of requests instead
    this.frame = null; // the window's frame around its viewport, once measured
    this.keyboard = { press: (key) => this.press(key) };
    this.mouse = { click: (x, y) => this.pointer('mouse', x, y) };
    // No touch: WebKitGTK's pointer actions of type "touch" come to the page as a mouse's.
    this.touchscreen = { tap: () => { throw new Error('WebKit over WebDriver has no touch screen'); } };
  }

  command(method, path, body) {
    return this.session.run(this.handle, (send) => send(method, path, body));
  }

  on(event, listener) {
    if (!(event in this.listeners)) throw new Error(`WebKit over WebDriver hears no '${event}' from the page`);
    this.listeners[event].push(listener);
  }

  // Errors the page's listener caught since the last look, handed to the 'pageerror' listeners.
  async drainErrors() {
    if (this.listeners.pageerror.length === 0) return;
    const errors = await this.command('POST', '/execute/sync', {
      script: 'const caught = window.__webdriverErrors || []; window.__webdriverErrors = []; return caught;', args: [],
    });
    for (const message of errors ?? []) for (const listener of this.listeners.pageerror) listener(new Error(message));
  }

  async listen() {
    await this.command('POST', '/execute/sync', {
      script: `if (!window.__webdriverErrors) {
        window.__webdriverErrors = [];
        addEventListener('error', (event) => window.__webdriverErrors.push(String(event.message)));
        addEventListener('unhandledrejection', (event) => window.__webdriverErrors.push(String(event.reason)));
      }`,
      args: [],
    });
  }

  async goto(url) {
    await this.command('POST', '/url', { url });
    await this.listen();
  }

  async reload() {
    await this.drainErrors();
    await this.command('POST', '/refresh', {});
    await this.listen();
  }

  async evaluate(fn, ...args) {
    const answer = await this.command('POST', '/execute/async', { script: scriptOf(fn, args), args: [JSON.stringify(args)] });
    await this.drainErrors();
    if (answer.error !== undefined) throw new Error('in WebKit\'s page: ' + answer.error);
    return answer.value;
  }

  // Polled from node: a navigation meanwhile ends a script in the page, never this wait.
  async waitForFunction(fn, options = {}, ...args) {
    const { timeout = 30_000, polling = 100 } = options;
    const interval = typeof polling === 'number' ? polling : 100;
    const deadline = Date.now() + timeout;
    for (;;) {
      try {
        const value = await this.evaluate(fn, ...args);
        if (value) return value;
      } catch (error) {
        if (!/JavaScript error|in WebKit's page|no such window|unexpected alert/.test(String(error)) || Date.now() > deadline) throw error;
      }
      if (Date.now() > deadline) throw new Error(`waitForFunction: not within ${timeout} ms: ${fn}`);
      await new Promise((resolve) => setTimeout(resolve, interval));
    }
  }

  async waitForSelector(selector, options = {}) {
    await this.waitForFunction((wanted) => document.querySelector(wanted) !== null, options, selector);
    return this.$(selector);
  }

  // Elements as handles that choose files and click, as puppeteer's do.
  async $$(selector) {
    const found = await this.command('POST', '/elements', { using: 'css selector', value: selector });
    return found.map((reference) => {
      const id = reference[element];
      return {
        uploadFile: (...files) => this.command('POST', `/element/${id}/value`, { text: files.join('\n') }),
        click: () => this.command('POST', `/element/${id}/click`, {}),
      };
    });
  }

  async $(selector) {
    return (await this.$$(selector))[0] ?? null;
  }

  async $eval(selector, fn, ...args) {
    return this.evaluate(`(selector, ...rest) => (${fn})(document.querySelector(selector), ...rest)`, selector, ...args);
  }

  async $$eval(selector, fn, ...args) {
    return this.evaluate(`(selector, ...rest) => (${fn})([...document.querySelectorAll(selector)], ...rest)`, selector, ...args);
  }

  async click(selector) {
    const handle = await this.$(selector);
    if (handle === null) throw new Error(`no element matches ${selector}`);
    await handle.click();
  }

  async press(key) {
    const value = keyCodes[key] ?? key;
    await this.command('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
    });
    await this.command('DELETE', '/actions');
  }

  async pointer(pointerType, x, y) {
    await this.command('POST', '/actions', {
      actions: [{
        type: 'pointer', id: pointerType, parameters: { pointerType },
        actions: [
          { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
        ],
      }],
    });
    await this.command('DELETE', '/actions');
  }

  // The viewport asked for: the window made larger by its frame. A phone's touch screen and
  // device pixel ratio have no WebDriver command (and WebKitGTK's pointer actions of type "touch"
  // arrive as a mouse's), nor can MiniBrowser's window be made narrower than some 450 px: the
  // tests that need them are puppeteer's, and a size not reached is an error, never a quiet other size.
  async setViewport({ width, height, isMobile, hasTouch }) {
    if (isMobile || hasTouch) throw new Error('WebDriver cannot make WebKit\'s page a phone\'s touch screen');
    if (this.frame === null) {
      await this.command('POST', '/window/rect', { width, height });
      const inner = await this.evaluate(() => [innerWidth, innerHeight]);
      this.frame = { width: width - inner[0], height: height - inner[1] };
    }
    await this.command('POST', '/window/rect', { width: width + this.frame.width, height: height + this.frame.height });
    const [innerWidth, innerHeight] = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
    if (innerWidth !== width || innerHeight !== height)
      throw new Error(`WebKit's viewport is ${innerWidth}×${innerHeight}, not the ${width}×${height} asked for`);
  }

  async screenshot({ path } = {}) {
    const png = Buffer.from(await this.command('GET', '/screenshot'), 'base64');
    if (path) writeFileSync(path, png);
    return png;
  }

  async bringToFront() {
    await this.command('GET', '/title');
  }

  async close() {
    await this.drainErrors().catch(() => {});
    this.session.pages.delete(this);
    // Closing the session's last window would end the session: a fresh one waits for the next
    // page (a blank page navigated to would keep this page's content security policy).
    if (this.session.pages.size === 0 && this.session.idle === null)
      this.session.idle = (await this.command('POST', '/window/new', { type: 'tab' })).handle;
    await this.command('DELETE', '/window');
    if (this.session.current === this.handle) this.session.current = null;
  }
}

// WebKitWebDriver on a loopback port, its MiniBrowser on `display`; it holds one session at most.
async function startDriver(display) {
  const port = await freePort();
  const driverProcess = spawn(driverTool, [`--port=${port}`, '--host=local'], {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: { ...process.env, DISPLAY: display },
  });
  const driver = new Driver(`http://127.0.0.1:${port}`);
  driver.stop = () => driverProcess.kill('SIGTERM');
  try {
    await until(() => driver.send('GET', '/status').then((status) => status.ready, () => false), 30_000, 'WebKitWebDriver');
  } catch (error) {
    driver.stop();
    throw error;
  }
  return driver;
}

// A running WebKit: Xvfb, and for each browser context a WebKitWebDriver with its one session
// (one MiniBrowser with its own website data).
export async function launchWebKit({ args = [] } = {}) {
  const xvfb = await startXvfb();
  const sessions = new Set();

  const createBrowserContext = async () => {
    const driver = await startDriver(xvfb.display);
    let session;
    try {
      const { sessionId } = await driver.send('POST', '/session', {
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation', ...args] },
            timeouts: { script: 300_000, pageLoad: 120_000, implicit: 0 },
          },
        },
      });
      session = new Session(driver, sessionId);
      session.current = await driver.send('GET', `/session/${sessionId}/window`);
      session.idle = session.current;
    } catch (error) {
      driver.stop();
      throw error;
    }
    sessions.add(session);
    return {
      newPage: () => session.newPage(),
      close: async () => {
        sessions.delete(session);
        await session.close();
      },
    };
  };

  let own = null;
  return {
    engine: 'webkit',
    createBrowserContext,
    // Pages of the browser itself share one context, as puppeteer's do.
    async newPage() {
      own ??= createBrowserContext();
      return (await own).newPage();
    },
    async close() {
      await Promise.allSettled([...sessions].map((session) => session.close()));
      xvfb.process.kill('SIGTERM');
    },
  };
}
