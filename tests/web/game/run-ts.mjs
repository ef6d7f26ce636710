// Runs a test written in TypeScript under node: bundled by esbuild (web/node_modules) into the
// work folder, then imported.
//   node run-ts.mjs TEST.ts WORK_DIR [ARGUMENTS...]
import { mkdirSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL, fileURLToPath } from 'node:url';

const [test, workDir] = process.argv.slice(2);
const require = createRequire(resolve(fileURLToPath(import.meta.url), '../../../../web/package.json'));
const esbuild = require('esbuild');
mkdirSync(workDir, { recursive: true });
const out = join(workDir, basename(test).replace(/\.ts$/, '.mjs'));
await esbuild.build({ entryPoints: [test], outfile: out, bundle: true, format: 'esm', platform: 'node', logLevel: 'warning' });
await import(pathToFileURL(out).href);
