// The WebAssembly brindova-trace under node against the native one: the same scripts must give
// the same trace byte for byte, the result codes aside (their 30 random bits, and so their tag and
// check symbol, differ from run to run), and the same exit status.
//
//   node differential.mjs NATIVE_TRACE WASM_TRACE_JS RANDOM_PLAY CODE_TOOL DEMO_SCRIPT WORK_DIR [GAMES]
//
// The scripts: the demo, GAMES (default 200) random games of the project's random play (every
// event a player can make, at random moments, with changes of the time of day), some of them
// with the result coder told to fail, with states asked between commands, or with a line the
// tool cannot read put in. Every code either build writes is decoded by the native
// brindova-code, and must say what the other build's code says.
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [nativeTrace, wasmTrace, randomPlay, codeTool, demoScript, workDir, gamesText] = process.argv.slice(2);
const games = Number(gamesText || 200);
if (!workDir || !(games > 0)) {
  console.error('usage: node differential.mjs NATIVE_TRACE WASM_TRACE_JS RANDOM_PLAY CODE_TOOL DEMO_SCRIPT WORK_DIR [GAMES]');
  process.exit(2);
}

rmSync(workDir, { recursive: true, force: true });
mkdirSync(workDir, { recursive: true });
const played = spawnSync(randomPlay, ['--games', String(games), '--first-seed', '23001', '--save-all-scripts', workDir], { encoding: 'utf8' });
if (played.status !== 0) {
  console.error('random play failed:\n' + played.stdout + played.stderr);
  process.exit(1);
}

// The lines the tool cannot read, as its own tests list them: each ends a run with status 2.
const badLines = [
  'wiat 100', 'click', 'click Image1 16', 'click Frame1', 'wait -1', 'wait 18446744073709551616', 'clock 90000',
  'clock 1e3', 'clock -5', 'end mp2', 'fail', 'state now', '\x01\xc3\x28 \x7f', 'x'.repeat(100000), '# ' + 'c'.repeat(5000),
];

function variant(lines, seed) {
  // A small generator of its own, so that the variants are the same on every run.
  let state = seed >>> 0;
  const next = (n) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % n;
  };
  const out = lines.slice();
  const kind = seed % 5;
  if (kind === 1) out.splice(1 + next(Math.max(1, out.length - 1)), 0, 'fail makecode');
  if (kind === 2) for (let i = out.length; i > 1; i -= 1 + next(12)) out.splice(i, 0, 'state');
  if (kind === 3) out.splice(1 + next(Math.max(1, out.length - 1)), 0, badLines[next(badLines.length)]);
  return out;
}

const scripts = [{ name: 'demo.script', text: readFileSync(demoScript) }];
for (const file of readdirSync(workDir).filter((f) => f.endsWith('.script')).sort()) {
  const seed = Number(/(\d+)\.script$/.exec(file)[1]);
  const lines = readFileSync(join(workDir, file), 'latin1').split('\n').filter((l) => l !== '');
  scripts.push({ name: file + ' (variant ' + (seed % 5) + ')', text: Buffer.from(variant(lines, seed).join('\n') + '\n', 'latin1') });
}

function run(command, args, input) {
  return new Promise((resolve) => {
    const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.stdin.on('error', () => {}); // a tool that stops at a bad line reads no further
    child.on('close', (status, signal) => resolve({ status, signal, stdout: Buffer.concat(out), stderr: Buffer.concat(err) }));
    child.stdin.end(input);
  });
}

const codePattern = /[0-9A-Z]{5}(?:-[0-9A-Z]{5})+/g;
const codesOf = (text) => text.match(codePattern) || [];
const masked = (text) => text.replace(codePattern, '<code>');

function decoded(codes) {
  if (codes.length === 0) return [];
  const result = spawnSync(codeTool, ['decode', '--json', '--', ...codes], { encoding: 'utf8', env: { ...process.env, BRINDOVA_RESULT_KEY_FILE: '' } });
  return JSON.parse(result.stdout).map((row) => [row.status, row.score, row.round, row.date_utc, row.text].join(' '));
}

const failures = [];
const statuses = new Map();
let codesCompared = 0;
async function compare(script) {
  const [native, wasm] = await Promise.all([
    run(nativeTrace, [], script.text),
    run(process.execPath, ['--no-experimental-fetch', wasmTrace], script.text),
  ]);
  const nativeText = native.stdout.toString('utf8');
  const wasmText = wasm.stdout.toString('utf8');
  const problems = [];
  if (native.status !== wasm.status) problems.push(`exit status ${native.status} natively, ${wasm.status} under node`);
  if (masked(nativeText) !== masked(wasmText)) {
    const a = masked(nativeText).split('\n');
    const b = masked(wasmText).split('\n');
    let i = 0;
    while (i < a.length && a[i] === b[i]) ++i;
    problems.push(`the traces part at line ${i + 1}:\n  native: ${(a[i] ?? '(end)').slice(0, 300)}\n  node:   ${(b[i] ?? '(end)').slice(0, 300)}`);
  }
  if (native.stderr.length !== 0 || wasm.stderr.length !== 0)
    problems.push(`standard error: native "${native.stderr.toString().slice(0, 300)}", node "${wasm.stderr.toString().slice(0, 300)}"`);
  const nativeCodes = decoded(codesOf(nativeText));
  const wasmCodes = decoded(codesOf(wasmText));
  if (JSON.stringify(nativeCodes) !== JSON.stringify(wasmCodes))
    problems.push(`the codes say ${JSON.stringify(nativeCodes)} natively, ${JSON.stringify(wasmCodes)} under node`);
  if (wasmCodes.some((row) => !row.startsWith('unsigned ')))
    problems.push(`a code under node does not decode: ${JSON.stringify(wasmCodes)}`);
  codesCompared += wasmCodes.length;
  statuses.set(native.status, (statuses.get(native.status) || 0) + 1);
  if (problems.length) failures.push(`${script.name}:\n  ${problems.join('\n  ')}`);
}

// Two at a time, one per core.
let nextScript = 0;
async function worker() {
  while (nextScript < scripts.length) await compare(scripts[nextScript++]);
}
await Promise.all([worker(), worker()]);

const summary = [...statuses.entries()].sort().map(([s, n]) => `${n} with status ${s}`).join(', ');
console.log(`${scripts.length} scripts (${summary}), ${codesCompared} codes decoded alike`);
if (failures.length) {
  console.error(`${failures.length} scripts differ:\n` + failures.slice(0, 10).join('\n'));
  process.exit(1);
}
if (!statuses.get(0) || !statuses.get(2) || !statuses.get(3) || codesCompared === 0) {
  console.error('the scripts did not reach every outcome (status 0, 2 and 3, and result codes)');
  process.exit(1);
}
rmSync(workDir, { recursive: true, force: true });
