// Builds the script and style of the results server's collector view into OUT_DIR/collector/
// (view.js, view.css): the collector's page's table fed from the server's JSON download. The
// server serves them from the game's page folder, under a policy that runs only its own scripts.
// usage: node build-collector-view.mjs OUT_DIR
import * as esbuild from 'esbuild';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { browserScript } from './browser-script.mjs';

const here = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const [outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node build-collector-view.mjs OUT_DIR');
  process.exit(2);
}
const target = join(outDir, 'collector');
mkdirSync(target, { recursive: true });
await esbuild.build({
  ...browserScript,
  minify: true,
  entryPoints: [join(here, 'collector/view.ts')],
  outfile: join(target, 'view.js'),
});
copyFileSync(join(here, 'collector/table.css'), join(target, 'view.css'));
