// The module's download and compilation, started with the page: the page's head asks for the file
// at once (its preload link), and a small script of its own (moduleStart.ts, run as soon as it
// arrives) compiles it while it arrives, so that the module is there by the time the player starts.
// loadBrindova then only instantiates it.

/** The module's file, beside the page; index.html's preload link names the same. */
export const moduleUrl = 'brindova-web.wasm';

declare global {
  interface Window {
    /** The module being compiled since moduleStart.ts ran; main.ts instantiates it. */
    brindovaModule?: Promise<WebAssembly.Module>;
  }
}

/**
 * Fetches and compiles the module at `url`: while it streams in where the server names it
 * application/wasm (as every server of the game's does); from its whole bytes elsewhere (a
 * server that calls it another type), which the streaming compiler refuses.
 */
export async function compileModule(url: string): Promise<WebAssembly.Module> {
  // The same request as the preload link's (same origin, credentials alike), so that it is answered from it.
  const response = await fetch(url, { credentials: 'same-origin' });
  if (!response.ok) throw new Error(`${url}: the server answered ${response.status}`);
  const type = response.headers.get('content-type')?.split(';')[0].trim().toLowerCase();
  const module = type === 'application/wasm' && typeof WebAssembly.compileStreaming === 'function'
    ? await WebAssembly.compileStreaming(response)
    : await WebAssembly.compile(await response.arrayBuffer());
  performance.mark('brindova-module-compiled');
  return module;
}
