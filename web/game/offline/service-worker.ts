// The page's service worker: at the first visit it keeps every file of the page (the page, its
// script, the module, fonts, pictures, sounds and the intro) in a cache named after the build's
// content, and from then on answers from that cache, so that the game starts and plays with no
// network. A new build has a new name, so its worker fills a cache of its own and, once it takes
// over, deletes the old one. Built by build-offline.mjs, which fills in the two names below.

declare const BRINDOVA_CACHE_NAME: string;
declare const BRINDOVA_PRECACHE: string[];
// The worker's own scope: the WebWorker library knows `self` only as any worker's. (A module, so
// that this names the worker's `self` in this file alone.)
declare const self: ServiceWorkerGlobalScope;
export {};

const worker = self;

const cachePrefix = 'brindova-';
const cacheName = BRINDOVA_CACHE_NAME;
// Relative to the worker's own URL, which lies at the top of the page's folder.
const files = BRINDOVA_PRECACHE.map((file) => new URL(file, worker.location.href).href);
const pageUrl = new URL('./', worker.location.href).href;

worker.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(cacheName);
      // Every file fresh from the server, not from the browser's HTTP cache, which may hold an older build's.
      await cache.addAll(files.map((url) => new Request(url, { cache: 'reload' })));
      // A newer build takes over at once: a page already running has its script and module, and
      // the next one loads the new build whole.
      await worker.skipWaiting();
    })(),
  );
});

worker.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith(cachePrefix) && name !== cacheName)
          await caches.delete(name);
      }
      await worker.clients.claim();
    })(),
  );
});

worker.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET')
    return;
  const url = new URL(request.url);
  url.hash = '';
  // A link shared with a query (`/?utm_source=chat`, `/index.html?x=1`) is the same page: the
  // page reads no query, so a navigation is answered whatever it asks. A file is kept whole under
  // its own address, so another request with a query is not one of them.
  if (request.mode === 'navigate')
    url.search = '';
  // The folder's own address is its index.html.
  const key = url.href === pageUrl ? new URL('index.html', pageUrl).href : url.href;
  if (!files.includes(key))
    return;
  event.respondWith(answer(request, key));
});

async function answer(request: Request, key: string): Promise<Response> {
  const cache = await caches.open(cacheName);
  const cached = await cache.match(key);
  if (!cached)
    return fetch(request);
  const range = request.headers.get('range');
  return range ? partial(cached, range) : cached;
}

// A <video> asks for byte ranges; the cache holds whole files, so the worker cuts the range out.
async function partial(whole: Response, range: string): Promise<Response> {
  const body = await whole.blob();
  const size = body.size;
  const match = /^bytes=(\d*)-(\d*)$/.exec(range.trim());
  let start = 0;
  let end = size - 1;
  if (match && match[1] !== '') {
    start = Number(match[1]);
    if (match[2] !== '')
      end = Math.min(size - 1, Number(match[2]));
  } else if (match && match[2] !== '') {
    start = Math.max(0, size - Number(match[2]));
  } else {
    return new Response(null, { status: 416, headers: { 'content-range': `bytes */${size}` } });
  }
  if (start >= size || start > end)
    return new Response(null, { status: 416, headers: { 'content-range': `bytes */${size}` } });
  const headers = new Headers(whole.headers);
  headers.set('content-range', `bytes ${start}-${end}/${size}`);
  headers.set('content-length', String(end - start + 1));
  return new Response(body.slice(start, end + 1), { status: 206, statusText: 'Partial Content', headers });
}
