// Builds the collector's page into one file: collector.html with its style, its script, the
// worker's script and the WebAssembly module's script and bytes (inside the worker's script) all in it, so that
// opening it asks the network for the page alone, and it works saved to disk as well.
// usage: node build-collector.mjs MODULE.js OUT_DIR
import * as esbuild from 'esbuild';
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { browserScript } from './browser-script.mjs';

// web/, whose collector/ holds the page's own files.
const here = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const [modulePath, outDir] = process.argv.slice(2);
if (!modulePath || !outDir) {
  console.error('usage: node build-collector.mjs MODULE.js OUT_DIR');
  process.exit(2);
}

const common = { ...browserScript, write: false, minify: true };

const worker = await esbuild.build({
  ...common,
  entryPoints: [join(here, 'collector/worker.ts')],
  alias: { 'brindova-collector-module': resolve(modulePath) },
  // The module's WebAssembly, its bytes inside the worker's script (module.ts hands them over).
  plugins: [
    {
      name: 'module-bytes',
      setup(build) {
        build.onResolve({ filter: /^brindova-collector-wasm$/ }, () => ({ path: resolve(modulePath.replace(/\.js$/, '.wasm')) }));
      },
    },
  ],
  loader: { '.wasm': 'binary' },
  // Node's modules, named by the loader's node branch, which a browser never takes.
  external: ['fs', 'path', 'crypto', 'url'],
});
const workerSource = worker.outputFiles[0].text;

const page = await esbuild.build({
  ...common,
  entryPoints: [join(here, 'collector/collector.ts')],
  plugins: [
    {
      name: 'worker-source',
      setup(build) {
        build.onResolve({ filter: /^collector-worker-source$/ }, () => ({ path: 'worker', namespace: 'worker-source' }));
        build.onLoad({ filter: /.*/, namespace: 'worker-source' }, () => ({ contents: workerSource, loader: 'text' }));
      },
    },
  ],
});
// Inside an inline script, "</script" would end it.
const script = page.outputFiles[0].text.replaceAll('</script', '<\\/script');
// The table's style (shared with the results server's view) and the page's own.
const style = ['collector/table.css', 'collector/collector.css'].map((file) => readFileSync(join(here, file), 'utf8')).join('\n');
const html = readFileSync(join(here, 'collector/collector.html'), 'utf8')
  .replace('/*STYLE*/', () => style)
  .replace('/*SCRIPT*/', () => script);
mkdirSync(outDir, { recursive: true });
writeFileSync(join(outDir, 'collector.html'), html);
