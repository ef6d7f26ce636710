// The page's first script, loaded async in its head so that it runs as soon as it arrives, before
// the page is parsed and before the game's own script: it starts compiling the module, which the
// head's preload link is fetching already. main.ts takes the compilation over.
import { compileModule, moduleUrl } from './compileModule';

if (typeof WebAssembly === 'object' && typeof WebAssembly.compile === 'function') {
  const compiling = compileModule(moduleUrl);
  // A failure is main.ts's to report, once it waits on the module; none is left unhandled meanwhile.
  compiling.catch(() => {});
  window.brindovaModule = compiling;
}
