// The page's binding under node: the result coder as the game uses it, its codes checked both ways
// against the native brindova-code and the collector's decoder (signed and unsigned), a game driven
// through the binding with a host of its own, and every fault arriving as a BrindovaError with its message (or as the host's own error);
// a game from a session's seed, its log verified by the native brindova-replay.
//   node binding.test.mjs WEB_BUILD_DIR NATIVE_BRINDOVA_CODE WORK_DIR NATIVE_BRINDOVA_REPLAY
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import assert from 'node:assert/strict';
import { decodeCode, decodeText, loadCollectorModule } from './decoder.mjs';

const [webDir, codeTool, workDir, replayTool] = process.argv.slice(2);
const require = createRequire(import.meta.url);
const { loadBrindova, BrindovaError } = require(resolve(webDir, 'brindova-web.js'));

rmSync(workDir, { recursive: true, force: true });
mkdirSync(workDir, { recursive: true });

const brindova = await loadBrindova();
const { coder } = brindova;
const decoder = await loadCollectorModule(webDir);

// ---- Codes both ways between the builds ----

const keyHex = coder.newKeyHex();
assert.match(keyHex, /^[0-9a-f]{64}$/);
assert.notEqual(coder.newKeyHex(), keyHex);
const keyFile = join(workDir, 'result.key');
writeFileSync(keyFile, keyHex + '\n', { mode: 0o600 });

function native(args, withKey) {
  const env = { ...process.env, BRINDOVA_RESULT_KEY_FILE: withKey ? keyFile : '' };
  const run = spawnSync(codeTool, args, { encoding: 'utf8', env });
  return run;
}

const today = new Date().toISOString().slice(0, 10);
for (const signed of [false, true]) {
  const options = signed ? { keyHex } : {};
  // Made in WebAssembly, read natively.
  const code = coder.makeCode('p: 12 20', { ...options, day: '2026-12-13' });
  assert.match(code, /^[0-9A-Z]{5}(-[0-9A-Z]{5}){4}$/);
  const rows = JSON.parse(native(['decode', '--json', code], signed).stdout);
  assert.deepEqual([rows[0].status, rows[0].score, rows[0].round, rows[0].date_utc], [signed ? 'signed' : 'unsigned', 12, 20, '2026-12-13']);
  // Made natively, read by the collector's decoder in WebAssembly.
  const made = native(['make', 'p: 7 9'], signed);
  assert.equal(made.status, 0, made.stderr);
  const row = decodeCode(decoder, made.stdout.trim(), options);
  assert.deepEqual([row.status, row.score, row.round, row.date_utc, row.reason], [signed ? 'signed' : 'unsigned', 7, 9, today, '']);
  // A text other than a game result, both ways.
  const textCode = coder.makeCode('Привет, \u202e!', options);
  const textRows = JSON.parse(native(['decode', '--json', textCode], signed).stdout);
  assert.equal(textRows[0].text, 'Привет, \\u{202E}!');
  assert.equal(decodeCode(decoder, textCode, options).text, 'Привет, \\u{202E}!');
}
// Signed codes without the key, and with another key; unsigned codes with a key.
const signedCode = coder.makeCode('p: 1 2', { keyHex });
assert.equal(decodeCode(decoder, signedCode).status, 'unverifiable');
assert.equal(decodeCode(decoder, signedCode, { keyHex: coder.newKeyHex() }).status, 'not-authentic');
assert.equal(decodeCode(decoder, coder.makeCode('p: 1 2'), { keyHex }).status, 'unsigned-refused');
assert.equal(decodeCode(decoder, coder.makeCode('p: 1 2'), { keyHex, acceptUnsigned: true }).status, 'unsigned');

// A collector's text: codes among words, a mistyped one, one sent twice; native and WebAssembly
// read it alike.
const first = coder.makeCode('p: 3 4', { keyHex });
const mistyped = first.slice(0, 6) + (first[6] === 'X' ? 'Y' : 'X') + first.slice(7);
const collected = `Results\n\nАня: ${first}\nБорис — ${mistyped} спасибо\n${first}\n`;
const batch = decodeText(decoder, collected, { keyHex });
assert.deepEqual(batch.rows.map((r) => [r.line, r.status, r.duplicate_of]), [[3, 'signed', null], [4, 'damaged', null], [5, 'signed', 1]]);
// signed, unsigned, unsigned-refused, damaged, not-authentic, unverifiable; duplicates
assert.deepEqual(batch.counts, [2, 0, 0, 1, 0, 0, 1]);
const textFile = join(workDir, 'codes.txt');
writeFileSync(textFile, collected);
assert.deepEqual(JSON.parse(native(['decode', '--json', '--file', textFile], true).stdout), batch.rows);

// ---- Faults as messages ----

function throwsMessage(work, pattern) {
  assert.throws(work, (error) => error instanceof BrindovaError && error.name === 'BrindovaError' && pattern.test(error.message));
}
throwsMessage(() => coder.makeCode('x'.repeat(2000)), /^the text is 2000 bytes long; a code holds at most 1024$/);
throwsMessage(() => coder.checkKey('abc'), /^a key must be 64 hex digits \(256 bits\), not 3 characters$/);
throwsMessage(() => coder.makeCode('p: 1 1', { keyHex: 'z'.repeat(64) }), /character 1 is not one/);
throwsMessage(() => coder.makeCode('p: 1 1', { day: '2026-02-30' }), /^there is no day 2026-02-30$/);
throwsMessage(() => coder.makeCode(42), /must be a string/);
assert.equal(decodeCode(decoder, 'J23DW-61TBR-0R182-FDSS8-3F4RЖ').reason, 'the code holds a character that no code uses, "Ж" (U+0416) at character 29');

// ---- A game through the binding ----

class RecordingHost {
  constructor() {
    this.calls = [];
    this.captions = { ...brindova.windowStartState().captions };
    this.failOn = null;
  }
  record(...call) {
    if (this.failOn === call[0]) throw new Error('the page lost its ' + call[0]);
    this.calls.push(call.join(' '));
  }
  setVisible(control, shown) { this.record('setVisible', control, shown); }
  caption(label) { return this.captions[label]; }
  setCaption(label, text) { this.captions[label] = text; this.record('setCaption', label, text); }
  setText(text) { this.record('setText', text); }
  copyPicture(box, array, element) { this.record('copyPicture', box, array, element); }
  setInterval(timer, ms) { this.record('setInterval', timer, ms); }
  openAndPlay(player, file) { this.record('openAndPlay', player, file); }
  stop(player) { this.record('stop', player); }
  setFileName(player, file) { this.record('setFileName', player, file); }
  setRepeatCount(player, count) { this.record('setRepeatCount', player, count); }
  secondsSinceMidnight() { return 36000.5; }
}

assert.deepEqual(brindova.windowStartState().shown, ['Frame3', 'MediaPlayer1', 'Label3', 'Label4']);
assert.equal(brindova.windowStartState().captions.Label2, '90');
const host = new RecordingHost();
const game = brindova.createGame(host);
game.deliver('load');
assert.ok(host.calls.includes('openAndPlay MediaPlayer1 intro.avi'), host.calls.join('\n'));
game.deliver('label4Click');
assert.ok(host.calls.includes('setInterval Timer4 1000'), host.calls.join('\n'));
for (let tick = 0; tick < 4; ++tick) game.deliver('timer4Tick');
assert.ok(host.calls.some((call) => call.startsWith('setInterval Timer1(0) ')), 'the first round starts: ' + host.calls.join('\n'));
// Ninety ticks of the game clock end the game, with a code of the result in Text1.
for (let tick = 0; tick < 90; ++tick) game.deliver('timer5Tick');
const codeCall = host.calls.find((call) => call.startsWith('setText '));
assert.ok(codeCall, 'the game ended with a code: ' + host.calls.slice(-10).join('\n'));
const endCode = decodeCode(decoder, codeCall.slice(8));
assert.deepEqual([endCode.status, endCode.score], ['unsigned', 0]);

throwsMessage(() => game.deliver('timer6Tick'), /^no event is named "timer6Tick"$/);
throwsMessage(() => game.deliver('image1Click', 16), /^the index of image1Click must be 0\.\.15, not 16$/);
throwsMessage(() => game.deliver('load', 1), /^the index of load must be 0\.\.0, not 1$/);
// The host's own error comes back as it was thrown.
const failing = new RecordingHost();
failing.failOn = 'openAndPlay';
const failingGame = brindova.createGame(failing);
assert.throws(() => failingGame.deliver('load'), (error) => !(error instanceof BrindovaError) && error.message === 'the page lost its openAndPlay');
failingGame.dispose();
throwsMessage(() => failingGame.deliver('load'), /disposed/);
throwsMessage(() => brindova.createGame({}), /^the host has no method setVisible$/);
throwsMessage(() => brindova.createGame(new RecordingHost(), { keyHex: '12' }), /64 hex digits/);
game.dispose();

// A signed game.
const signedHost = new RecordingHost();
const signedGame = brindova.createGame(signedHost, { keyHex });
signedGame.deliver('load');
signedGame.deliver('label4Click');
for (let tick = 0; tick < 4; ++tick) signedGame.deliver('timer4Tick');
for (let tick = 0; tick < 90; ++tick) signedGame.deliver('timer5Tick');
const signedCall = signedHost.calls.find((call) => call.startsWith('setText '));
assert.equal(JSON.parse(native(['decode', '--json', signedCall.slice(8)], true).stdout)[0].status, 'signed');
signedGame.dispose();

// ---- A game from a session's seed, and its log ----

// A whole game on a clock of the test's own: the host's timers tick at their due times, in order,
// and a player clicks what is shown a while after it appears.
class TimedHost extends RecordingHost {
  constructor() {
    super();
    this.time = 0;
    this.timers = new Map();
    this.shown = new Set(brindova.windowStartState().shown);
    this.starts = 0;
  }
  now() { return this.time; }
  secondsSinceMidnight() { return 36000.5 + this.time / 1000; }
  setVisible(control, shown) {
    super.setVisible(control, shown);
    if (shown) this.shown.add(control);
    else this.shown.delete(control);
  }
  setInterval(timer, ms) {
    super.setInterval(timer, ms);
    if (ms > 0) this.timers.set(timer, { ms, due: this.time + ms, order: ++this.starts });
    else this.timers.delete(timer);
  }
  nextTimer() {
    let next = null;
    for (const [name, timer] of this.timers)
      if (next === null || timer.due < next[1].due || (timer.due === next[1].due && timer.order < next[1].order)) next = [name, timer];
    return next;
  }
}

// A page of the test's own, which a game may be hidden on.
const page = Object.assign(new EventTarget(), { visibilityState: 'visible' });
function setVisibility(state) {
  page.visibilityState = state;
  page.dispatchEvent(new Event('visibilitychange'));
}

// `hide`: the page is hidden from that moment of the game's clock for two seconds.
function playSeededGame(seed, hide) {
  const host = new TimedHost();
  globalThis.document = page;
  const seeded = brindova.createGame(host, { seed });
  delete globalThis.document;
  const over = () => host.calls.some((call) => call.startsWith('setText '));
  seeded.deliver('load');
  host.time = 1500;
  seeded.deliver('label4Click');
  let clickAt = null;
  while (!over()) {
    const clickable = !host.shown.has('Frame3') && (host.shown.has('Command1') || host.shown.has('Frame1'));
    if (clickable && clickAt === null) clickAt = host.time + 400;
    const [name, timer] = host.nextTimer();
    const changes = hide === undefined ? [] : [[hide, 'hidden'], [hide + 2000, 'visible']];
    const change = changes.find(([time, state]) => page.visibilityState !== state && time <= Math.min(timer.due, clickAt ?? Infinity)
      && (state === 'hidden' ? host.time < time : true));
    if (change !== undefined) {
      host.time = change[0];
      setVisibility(change[1]);
      continue;
    }
    if (clickAt !== null && clickAt < timer.due) {
      host.time = clickAt;
      clickAt = null;
      if (host.shown.has('Command1')) seeded.deliver('command1Click');
      else seeded.deliver('image1Click', host.calls.length % 16);
      continue;
    }
    host.time = timer.due;
    timer.due += timer.ms;

    const slot = /^Timer1\((\d)\)$/.exec(name);
    if (slot !== null) seeded.deliver('timer1Tick', Number(slot[1]));
    else seeded.deliver('timer' + name.slice(5) + 'Tick');
  }
  const log = seeded.logJson();
  const checkpoint = seeded.clockCheckpoint();
  seeded.dispose();
  return { log, host, checkpoint };
}

const seed = '8000000000000abc';
const played = playSeededGame(seed);
const log = JSON.parse(played.log);
assert.equal(log.seed, seed);
assert.deepEqual(log.events[0], [0, 'load', 0, 0]);
assert.deepEqual(log.events[1], [1, 'label4Click', 0, 1500]);
assert.ok(log.timeOfDay.length > 10 && log.timeOfDay.every(([event, ms, seconds]) => ms === log.events[event][3] && seconds === 36000.5 + ms / 1000));
assert.deepEqual(log.hidden, []);
assert.equal(log.result.code, played.host.calls.find((call) => call.startsWith('setText ')).slice(8));
// Where the log stands, as a clock report carries it: the clock now, the events so far, and the
// text of the log's own events array that the report's digest is made of.
assert.equal(played.checkpoint.ms, played.host.time);
assert.equal(played.checkpoint.events, log.events.length);
assert.equal(played.checkpoint.text, JSON.stringify(log.events).slice(1, -1));
// The same seed plays the same game; another seed another.
// (The codes alone differ: each carries random bits of its own.)
const withoutCode = (text) => ({ ...JSON.parse(text), result: { ...JSON.parse(text).result, code: '' } });
assert.ok(JSON.stringify(withoutCode(playSeededGame(seed).log)) === JSON.stringify(withoutCode(played.log)), 'the same seed played another game');
assert.notDeepEqual(playSeededGame('8000000000000abd').host.calls.filter((call) => call.startsWith('copyPicture')),
  played.host.calls.filter((call) => call.startsWith('copyPicture')));

// The native verifier replays the page's log to the same result, and refuses it for another session.
const logFile = join(workDir, 'game-log.json');
writeFileSync(logFile, played.log);
const gameLength = log.events.at(-1)[3];
function verify(sessionSeed, arrivedAfter) {
  const run = spawnSync(replayTool, ['verify', sessionSeed, '0', String(arrivedAfter)], { input: readFileSync(logFile), encoding: 'utf8' });
  return JSON.parse(run.stdout);
}
const verdict = verify(seed, gameLength + 2000);
assert.deepEqual([verdict.verdict, verdict.reason, verdict.resultText], ['verified', null, log.result.text], verdict.detail);
assert.equal(verify('8000000000000abd', gameLength + 2000).reason, 'other-session');
assert.equal(verify(seed, 60000).reason, 'arrived-too-soon');

// A page hidden for two seconds mid-game: the log shows the stretch, and the verdict its flag.
const hiddenGame = JSON.parse(playSeededGame(seed, 40000).log);
assert.deepEqual(hiddenGame.hidden, [[40000, 42000]]);
writeFileSync(logFile, JSON.stringify(hiddenGame));
assert.deepEqual([verify(seed, gameLength + 2000).verdict, verify(seed, gameLength + 2000).flags], ['verified', ['tab-hidden']]);

// A clock that fails comes back as the host's own error, as every host method's does.
const brokenClock = new TimedHost();
brokenClock.now = () => { throw new Error('the page lost its clock'); };
const brokenGame = brindova.createGame(brokenClock, { seed });
assert.throws(() => brokenGame.deliver('load'), (error) => !(error instanceof BrindovaError) && error.message === 'the page lost its clock');
brokenGame.dispose();

// Without a seed the game plays as ever and keeps no log.
const unseeded = brindova.createGame(new RecordingHost());
throwsMessage(() => unseeded.logJson(), /^a game made without a seed keeps no log$/);
throwsMessage(() => unseeded.clockCheckpoint(), /^a game made without a seed keeps no log$/);
unseeded.dispose();
throwsMessage(() => brindova.createGame(new RecordingHost(), { seed: '12' }), /16 hex digits/);
throwsMessage(() => brindova.createGame(new RecordingHost(), { seed: 12 }), /16 hex digits/);

// ---- What both windows share (see issue 24) ----

// A fault of the game carries the player's text, as the desktop's message words it.
const faulty = brindova.createGame(new RecordingHost());
assert.throws(() => faulty.deliver('image1Click', 16),
  (error) => error instanceof BrindovaError && error.forPlayer === 'непредвиденная ошибка (the index of image1Click must be 0..15, not 16)');
faulty.dispose();

const table = brindova.windowLayout();
assert.deepEqual(table.clientArea, { width: 741, height: 597 });
assert.deepEqual(table.places.find((place) => place.name === 'Frame3'),
  { name: 'Frame3', container: 'Form1', geometry: { x: -21, y: 0, width: 764, height: 617 }, kind: 'panel', typeface: 'none',
    fontPixels: 0, bold: false, ink: null, fill: '#000000', caption: '' });
assert.deepEqual(table.places.find((place) => place.name === 'Shape1').ink, '#00ffff');
assert.deepEqual(table.figureBoxes[5], { x: 609, y: 105, width: 120, height: 120 });
assert.deepEqual(table.answerImages[6], { x: 35 + 63, y: 28 + 98, width: 36, height: 36 });
assert.equal(table.stacking.at(-1), 'MediaPlayer1');
const texts = brindova.playerTexts();
assert.equal(texts.figureNames[14], 'жёлтая звезда');
assert.equal(texts.faultHeading, 'Игра остановлена из-за ошибки:');

// The keys' rules, case by case: [key, modified, repeated, reachable, response].
const none = { skip: false, question: false, focusedImage: false };
for (const [key, modified, repeated, reachable, response] of [
  ['escape', false, false, { ...none, skip: true }, 'clickSkip'],
  ['space', false, false, { ...none, skip: true }, 'clickSkip'],
  ['enter', false, false, { ...none, skip: true }, 'pass'],
  ['space', false, true, { ...none, skip: true }, 'take'],
  ['enter', false, false, { ...none, question: true }, 'clickQuestion'],
  ['escape', false, false, { ...none, question: true }, 'pass'],
  ['space', true, false, { ...none, question: true }, 'pass'],
  ['left', false, false, { ...none, focusedImage: true }, 'moveFocus'],
  ['left', false, false, none, 'pass'],
  ['enter', false, false, { ...none, focusedImage: true }, 'clickFocusedImage'],
  // The page lets Tab through to the browser: a page that keeps it traps the keyboard.
  ['tab', false, false, { skip: true, question: true, focusedImage: true }, 'pass'],
  ['tab', true, false, none, 'pass'],
  ['other', false, false, { skip: true, question: true, focusedImage: true }, 'pass'],
]) assert.equal(brindova.keyResponse(key, modified, repeated, reachable), response, `${key} ${JSON.stringify(reachable)}`);
// Columns are colours, rows shapes; the frame stops at the grid's edges.
assert.deepEqual(['right', 'down', 'left', 'up'].map((key) => brindova.movedFocus(5, key)), [9, 6, 1, 4]);
assert.deepEqual(['left', 'up'].map((key) => brindova.movedFocus(0, key)), [0, 0]);
assert.deepEqual(['right', 'down'].map((key) => brindova.movedFocus(15, key)), [15, 15]);

// ---- The module missing or damaged ----

await assert.rejects(loadBrindova({ wasmUrl: join(workDir, 'missing.wasm') }),
  (error) => error instanceof BrindovaError && /could not load its WebAssembly module .*missing\.wasm: ENOENT/.test(error.message));
await assert.rejects(loadBrindova({ wasmBinary: new TextEncoder().encode('\0asm\x01\0\0\0 damaged') }),
  (error) => error instanceof BrindovaError && /^the game could not start its WebAssembly module: /.test(error.message));

// A module compiled beforehand is only instantiated; one that is not the game's is refused, not waited on.
const compiled = await WebAssembly.compile(readFileSync(join(webDir, 'brindova-web.wasm')));
const precompiled = (await loadBrindova({ wasmModule: compiled })).coder;
assert.equal(decodeCode(decoder, precompiled.makeCode('p: 3 4')).score, 3);
await assert.rejects(loadBrindova({ wasmModule: await WebAssembly.compile(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])) }),
  (error) => error instanceof BrindovaError && /^the game could not start its WebAssembly module: /.test(error.message));

rmSync(workDir, { recursive: true, force: true });
console.log('the binding: codes read alike both ways, signed and unsigned; a game played; every fault a message');
