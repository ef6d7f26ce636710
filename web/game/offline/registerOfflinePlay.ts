// Registers the service worker that keeps the page's files for play with no network. The page calls
// it once it has started; a browser without service workers (or a page not served over HTTPS or
// from localhost) plays online only, with one warning.

export const serviceWorkerFile = 'service-worker.js';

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
