// Registers the service worker that keeps the page's files for play with no network. The page calls
// it at its first visit whether or not the player starts, once the page has loaded and the browser
// is idle, so that keeping the files never competes with the first paint or the page's own files;
// a browser without service workers (or a page not served over HTTPS or from localhost) plays
// online only, with one warning.

export const serviceWorkerFile = 'service-worker.js';

/** Registers the worker once the page has loaded and the browser has a moment to spare. */
export function registerOfflinePlayWhenIdle(view: Window = window): void {
  const register = () => {
    const then = () => void registerOfflinePlay();
    // An idle moment comes within a second even on a busy page; play offline should not wait longer.
    if (typeof view.requestIdleCallback === 'function') view.requestIdleCallback(then, { timeout: 1000 });
    else view.setTimeout(then, 0);
  };
  if (view.document.readyState === 'complete') register();
  else view.addEventListener('load', register, { once: true });
}

export function registerOfflinePlay(
  options: { scriptUrl?: string; console?: Pick<Console, 'warn'> } = {},
): Promise<ServiceWorkerRegistration | null> {
  const console = options.console ?? globalThis.console;
  const scriptUrl = options.scriptUrl ?? new URL(serviceWorkerFile, document.baseURI).href;
  if (!('serviceWorker' in navigator)) {
    console.warn('brindova: this browser cannot keep the game for play offline (no service workers here)');
    return Promise.resolve(null);
  }
  return navigator.serviceWorker.register(scriptUrl).catch((error: unknown) => {
    console.warn(`brindova: the game is not kept for play offline: ${error instanceof Error ? error.message : String(error)}`);
    return null;
  });
}
