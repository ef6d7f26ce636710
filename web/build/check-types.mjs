// Type-checks every TypeScript file of the pages, their workers, the tests and the benchmarks, each
// against the library of where it runs: the pages' code against the DOM's, the workers' and the
// service worker's against the WebWorker one's, the tests under node against node's.
//
//   node web/build/check-types.mjs [STAMP]     (STAMP is touched once all have passed)
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const projects = ['web/tsconfig.json', 'web/tsconfig.worker.json', 'tests/web/tsconfig.json', 'tests/web/tsconfig.node.json'];
for (const project of projects)
  execFileSync(process.execPath, [join(root, 'web/node_modules/typescript/bin/tsc'), '-p', join(root, project)], { stdio: 'inherit' });
const [stamp] = process.argv.slice(2);
if (stamp) writeFileSync(stamp, projects.join('\n') + '\n');
