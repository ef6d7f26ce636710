// The module's vocabulary, which the page holds no copy of: the names of the game's parts, the
// events a click and a tick make by the core's table, the keys' and the focus's rules, a fault's
// text; and the declarations of both modules (brindova-web.d.ts; the collector's decoder in
// missing-types.d.ts) against what the modules really export and hand over, so that neither side
// can gain, lose or rename a name alone.
//   node vocabulary.test.mjs WEB_BUILD_DIR
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { loadCollectorModule } from './decoder.mjs';

const webDir = resolve(process.argv[2]);
const require = createRequire(import.meta.url);
const createBrindovaModule = require(join(webDir, 'brindova-web.js'));
const { loadBrindova, BrindovaError } = createBrindovaModule;
const brindova = await loadBrindova();
const words = brindova.vocabulary();
const source = join(dirname(fileURLToPath(import.meta.url)), '../../web');

test('a tick is the event the core\'s tickOf makes of it', () => {
  const ticks = Object.fromEntries(words.timers.map((timer) => [timer, brindova.tickEvent(timer)]));
  assert.deepEqual(ticks, {
    'Timer1(0)': { event: 'timer1Tick', index: 0 }, 'Timer1(1)': { event: 'timer1Tick', index: 1 },
    'Timer1(2)': { event: 'timer1Tick', index: 2 }, 'Timer1(3)': { event: 'timer1Tick', index: 3 },
    'Timer1(4)': { event: 'timer1Tick', index: 4 }, 'Timer1(5)': { event: 'timer1Tick', index: 5 },
    Timer2: { event: 'timer2Tick', index: 0 }, Timer3: { event: 'timer3Tick', index: 0 },
    Timer4: { event: 'timer4Tick', index: 0 }, Timer5: { event: 'timer5Tick', index: 0 },
  });
  // As the headless game's trace writes them.
  assert.deepEqual(words.events.map((event) => brindova.eventText(event, 3)), ['load', 'click Label4', 'end MediaPlayer1',
    'tick Timer1(3)', 'click Command1', 'tick Timer2', 'click Image1(3)', 'tick Timer3', 'tick Timer4', 'tick Timer5']);
  assert.equal(brindova.eventText('nothing', 0), '');
  for (const bad of ['Timer6', 'Timer1(6)', 'Timer1', ''])
    assert.throws(() => brindova.tickEvent(bad), (error) => error instanceof BrindovaError && error.message === `there is no timer ${bad}`);
});

test('a click is the event the core\'s table names for the control, on the controls a player clicks', () => {
  assert.deepEqual(words.clickable, [
    { control: 'Label4', elements: 0 }, { control: 'Command1', elements: 0 }, { control: 'Image1', elements: 16 },
  ]);
  for (const [control, index, event] of [
    ['Label4', 0, { event: 'label4Click', index: 0 }],
    ['Command1', 0, { event: 'command1Click', index: 0 }],
    ['Image1', 0, { event: 'image1Click', index: 0 }],
    ['Image1', 15, { event: 'image1Click', index: 15 }],
    ['Image1', 16, null],
    ['Image1', -1, null],
    ['Label4', 1, null],
    ['Label1', 0, null],
    ['Frame1', 0, null],
    ['MediaPlayer1', 0, null],
  ]) assert.deepEqual(brindova.clickEvent(control, index), event, `${control} ${index}`);
});

test('the keys click what the mouse would click, where a click would land', () => {
  // reachable: the controls (and elements) a click at the middle would land on now.
  const action = (key, reachable, { modified = false, repeated = false, focused = 5 } = {}) => {
    const asked = [];
    const result = brindova.keyAction(key, modified, repeated, focused, (control, index) => {
      asked.push(`${control}(${index})`);
      return reachable.includes(control);
    });
    assert.ok(asked.includes(`Image1(${focused})`), 'the image in the frame is asked about: ' + asked);
    return result;
  };
  for (const [key, reachable, options, expected] of [
    ['escape', ['Label4'], {}, { action: 'click', control: 'Label4', index: 0 }],
    ['space', ['Label4'], {}, { action: 'click', control: 'Label4', index: 0 }],
    ['enter', ['Label4'], {}, { action: 'pass' }],
    ['space', ['Label4'], { repeated: true }, { action: 'take' }],
    ['enter', ['Command1'], {}, { action: 'click', control: 'Command1', index: 0 }],
    ['space', ['Command1'], { modified: true }, { action: 'pass' }],
    ['enter', ['Image1'], { focused: 9 }, { action: 'click', control: 'Image1', index: 9 }],
    ['right', ['Image1'], {}, { action: 'moveFocus', focused: 9 }],
    ['down', ['Image1'], {}, { action: 'moveFocus', focused: 6 }],
    ['left', ['Image1'], { focused: 0 }, { action: 'moveFocus', focused: 0 }],
    ['left', [], {}, { action: 'pass' }],
    // Tab, with or without Shift, is the browser's: it moves through the controls the player can
    // reach (hidden and inert ones are not reached) and out of the page, never trapped in it.
    ['tab', ['Label4', 'Command1', 'Image1'], {}, { action: 'pass' }],
    ['tab', [], { modified: true }, { action: 'pass' }],
    ['other', ['Label4', 'Command1', 'Image1'], {}, { action: 'pass' }],
  ]) assert.deepEqual(action(key, reachable, options), expected, `${key} ${reachable} ${JSON.stringify(options)}`);
});

test('the focus follows what is shown, by the rules both windows share', () => {
  for (const [control, shown, change] of [
    ['Frame3', true, 'keepInsidePanel'], ['Frame3', false, 'none'], ['Text1', true, 'offerResultCode'],
    ['Frame1', true, 'firstImage'], ['Command1', true, 'takeIfReachable'], ['Command1', false, 'leave'],
    ['Text1', false, 'leave'],
  ]) assert.equal(brindova.focusChange(control, shown), change, `${control} ${shown}`);
  assert.equal(words.firstFocused, 0);
});

test('the names, counts and files are the core\'s', () => {
  assert.deepEqual(words.events, ['load', 'label4Click', 'mediaPlayer1EndOfStream', 'timer1Tick', 'command1Click', 'timer2Tick',
    'image1Click', 'timer3Tick', 'timer4Tick', 'timer5Tick']);
  assert.deepEqual(words.labels, ['Label1', 'Label2', 'Label3', 'trueans']);
  assert.deepEqual(words.players, ['MediaPlayer1', 'mp', 'mp2']);
  assert.equal(words.maxTimerInterval, 65535);
  assert.equal(words.figureFrames, 6);
  assert.deepEqual(words.sounds, ['start.mp3', 'heart.mp3', 'correct.mp3', 'incorrect.mp3', 'timeout.mp3']);
  const captions = Object.fromEntries(brindova.windowLayout().places.filter((place) => place.caption !== '').map((place) => [place.name, place.caption]));
  assert.deepEqual(captions, { Command1: 'Вопрос', Label4: 'SKIP' });
  assert.equal(brindova.faultForPlayer('the host failed'), 'непредвиденная ошибка (the host failed)');
  assert.equal(brindova.faultForPlayer(''), 'непредвиденная ошибка');
});

// ---- brindova-web.d.ts against the module ----

const ts = createRequire(join(source, 'package.json'))('typescript');

// The interfaces and the unions of string literals a declaration file declares, at its top or
// inside a `declare module`.
function declarationsOf(file) {
  const parsed = ts.createSourceFile(file, readFileSync(join(source, file), 'utf8'), ts.ScriptTarget.Latest, true);
  const found = { interfaces: new Map(), unions: new Map() };
  const visit = (statements) => {
    for (const statement of statements) {
      if (ts.isModuleDeclaration(statement) && statement.body && ts.isModuleBlock(statement.body)) visit(statement.body.statements);
      if (ts.isInterfaceDeclaration(statement))
        found.interfaces.set(statement.name.text, statement.members.filter((member) => member.name).map((member) => ({
          name: member.name.text, optional: member.questionToken !== undefined,
        })));
      if (ts.isTypeAliasDeclaration(statement) && ts.isUnionTypeNode(statement.type)
          && statement.type.types.every((type) => ts.isLiteralTypeNode(type) && ts.isStringLiteral(type.literal)))
        found.unions.set(statement.name.text, statement.type.types.map((type) => type.literal.text));
    }
  };
  visit(parsed.statements);
  return found;
}
const { interfaces, unions } = declarationsOf('brindova-web.d.ts');

// What a module built with embind exports: its functions and classes by name, and each class's
// methods. (embind marks a function it made with its argument count, and a class by the methods
// every object of it has, such as delete.)
function embindExports(module) {
  const exports = new Map();
  for (const [name, value] of Object.entries(module)) {
    if (typeof value !== 'function') continue;
    if (typeof value.prototype?.delete === 'function')
      exports.set(name, Object.getOwnPropertyNames(value.prototype).filter((method) => method !== 'constructor').sort());
    else if ('argCount' in value) exports.set(name, null);
  }
  return exports;
}

/** The interface's members, every one declared present and none missing from the declarations. */
function assertShape(interfaceName, value) {
  const members = interfaces.get(interfaceName);
  assert.ok(members, `brindova-web.d.ts declares no ${interfaceName}`);
  const declared = members.map((member) => member.name).sort();
  const required = members.filter((member) => !member.optional).map((member) => member.name).sort();
  const actual = Object.keys(value).sort();
  assert.deepEqual(actual.filter((name) => !declared.includes(name)), [], `${interfaceName}: given by the module, not declared`);
  assert.deepEqual(required.filter((name) => !actual.includes(name)), [], `${interfaceName}: declared, not given by the module`);
}

test('brindova-web.d.ts declares what the module hands over, no more and no less', () => {
  assertShape('Brindova', brindova);
  assertShape('ResultCoder', brindova.coder);
  assertShape('Vocabulary', words);
  for (const clickable of words.clickable) assertShape('Clickable', clickable);
  assertShape('MediaLevels', brindova.mediaLevels());
  const table = brindova.windowLayout();
  assertShape('WindowLayout', table);
  for (const place of table.places) assertShape('Place', place);
  assertShape('Rect', table.figureBoxes[0]);
  const texts = brindova.playerTexts();
  assertShape('PlayerTexts', texts);
  assertShape('WindowStartState', brindova.windowStartState());
  assertShape('GameEvent', brindova.tickEvent('Timer2'));
  // The watchdog is an object of the module's class: its methods are its prototype's.
  const watchdog = brindova.newIntroWatchdog();
  for (const { name } of interfaces.get('IntroWatchdog')) assert.equal(typeof watchdog[name], 'function', `IntroWatchdog.${name}`);
  watchdog.delete();
  const host = Object.fromEntries(interfaces.get('GameHost').map(({ name }) => [name, () => {}]));
  const game = brindova.createGame({ ...host, caption: () => '', secondsSinceMidnight: () => 0 });
  assertShape('Game', game);
  game.dispose();
});

test('the names brindova-web.d.ts allows are the module\'s names', () => {
  assert.deepEqual(unions.get('EventName'), words.events);
  assert.deepEqual(unions.get('ControlName'), words.controls);
  assert.deepEqual(unions.get('LabelName'), words.labels);
  assert.deepEqual(unions.get('TimerName'), words.timers);
  assert.deepEqual(unions.get('PlayerName'), words.players);
  const changes = ['Frame3', 'Text1', 'Frame1', 'Command1'].flatMap((control) => [true, false].map((shown) => brindova.focusChange(control, shown)));
  assert.deepEqual([...new Set(changes)].sort(), [...unions.get('FocusChange')].sort());
});

test('every name the game\'s module exports is one brindova-web-api.js hands on, and its classes are as declared', async () => {
  const raw = await createBrindovaModule({ wasmBinary: readFileSync(join(webDir, 'brindova-web.wasm')), noInitialRun: true });
  const exports = embindExports(raw);
  // The names the page's side of the binding reads of the module: module.NAME.
  const api = readFileSync(join(source, 'brindova-web-api.js'), 'utf8');
  const read = [...new Set([...api.matchAll(/\bmodule\.([A-Za-z_$][\w$]*)/g)].map((match) => match[1]))].sort();
  assert.deepEqual([...exports.keys()].sort(), read, 'exported by the module (left) against read by brindova-web-api.js (right)');
  // The watchdog reaches the page as the module's own object: its methods are the declared ones.
  const watchdog = interfaces.get('IntroWatchdog').map(({ name }) => name).sort();
  assert.deepEqual(exports.get('IntroWatchdog'), watchdog, 'IntroWatchdog: the module\'s methods against the declared');
});

test('the collector\'s decoder exports what missing-types.d.ts declares of it, no more and no less', async () => {
  const collector = declarationsOf('missing-types.d.ts').interfaces;
  const exports = embindExports(await loadCollectorModule(webDir));
  const declared = (name) => collector.get(name).map((member) => member.name).sort();
  assert.deepEqual([...exports.keys()].sort(), declared('CollectorModule'), 'exported (left) against declared in CollectorModule (right)');
  // Every object of a class has delete(), which the declaration names too.
  assert.deepEqual([...exports.get('CollectorSession'), 'delete'].sort(), declared('CollectorSession'), 'CollectorSession\'s methods');
});
