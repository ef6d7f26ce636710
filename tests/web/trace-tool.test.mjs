// brindova-trace.js under node as another program drives it: through pipes, each command
// answered before the next is sent; and with its WebAssembly module missing or damaged.
//   node trace-tool.test.mjs BRINDOVA_TRACE_JS WORK_DIR
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import assert from 'node:assert/strict';

const [traceJs, workDir] = process.argv.slice(2);

// Waits for `wanted` in what the tool wrote, for at most a minute however loaded the machine.
async function drive() {
  const child = spawn(process.execPath, [traceJs], { stdio: ['pipe', 'pipe', 'inherit'] });
  let received = '';
  const waiters = [];
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (text) => {
    received += text;
    for (const waiter of waiters.splice(0)) waiter();
  });
  const exited = new Promise((resolve) => child.on('close', (status) => resolve(status)));
  const awaitText = async (wanted) => {
    const deadline = Date.now() + 60000;
    while (!received.includes(wanted)) {
      if (Date.now() > deadline) assert.fail(`no "${wanted}" after a minute; the tool wrote:\n${received}`);
      await new Promise((resolve) => {
        waiters.push(resolve);
        setTimeout(resolve, 1000);
      });
    }
  };
  child.stdin.write('load\n');
  await awaitText('0 play MediaPlayer1 "intro.avi"\n');
  assert.ok(!received.includes('caption Label3'), 'the tool ran ahead of its input');
  child.stdin.write('click Label4\nwait 1000\n');
  await awaitText('1000 caption Label3 "3"\n');
  assert.ok(!received.includes(' state '), 'the tool answered a command before it was sent');
  child.stdin.write('state\n');
  await awaitText('1000 state {');
  child.stdin.end();
  assert.equal(await exited, 0);
}

function runWith(wasmBytes) {
  rmSync(workDir, { recursive: true, force: true });
  mkdirSync(workDir, { recursive: true });
  const copy = join(workDir, basename(traceJs));
  copyFileSync(traceJs, copy);
  if (wasmBytes !== null) writeFileSync(copy.replace(/\.js$/, '.wasm'), wasmBytes);
  return spawnSync(process.execPath, [copy], { input: 'load\n', encoding: 'utf8' });
}

await drive();

const missing = runWith(null);
assert.equal(missing.status, 3, missing.stderr);
assert.equal(missing.stdout, '');
assert.match(missing.stderr, /^brindova-trace: cannot run its WebAssembly module .*brindova-trace\.wasm: the file is missing\n$/);

const damaged = runWith(Buffer.from('\0asm\x01\0\0\0 this is no module'));
assert.equal(damaged.status, 3, damaged.stderr);
assert.equal(damaged.stdout, '');
assert.match(damaged.stderr, /^brindova-trace: cannot run its WebAssembly module .*brindova-trace\.wasm: .+\n$/);
assert.equal(damaged.stderr.split('\n').length, 2, 'one line: ' + damaged.stderr);

rmSync(workDir, { recursive: true, force: true });
console.log('brindova-trace.js answers through pipes; a missing or damaged module ends it with status 3 and one line');
