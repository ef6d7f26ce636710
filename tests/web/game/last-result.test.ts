// The last result kept on the device, under node: what is read back is a result only when every
// field is one (a damaged, foreign or hostile value is ignored), the date and time are the
// device's, and a store that refuses or throws loses the result quietly.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { lastResultAt, lastResultKey, LastResultStore, parseLastResult, shownDate } from '../../../web/game/LastResult';

const code = 'J23DW-61TBR-0R182-FDSS8-3F4R1';
const kept = (fields: Record<string, unknown>) => JSON.stringify({ code, date: '2026-12-14', time: '21:05', ...fields });

test('a kept result is read back only when every field is one', () => {
  assert.deepEqual(parseLastResult(kept({})), { code, date: '2026-12-14', time: '21:05' });
  // A field more (from a later page) is no harm, and is not carried on.
  assert.deepEqual(parseLastResult(kept({ score: 7 })), { code, date: '2026-12-14', time: '21:05' });
  const damaged: [string, string | null][] = [
    ['nothing kept', null],
    ['empty', ''],
    ['cut short', kept({}).slice(0, 30)],
    ['not JSON', 'J23DW-61TBR-0R182-FDSS8-3F4R1'],
    ['a bare string', JSON.stringify(code)],
    ['null', 'null'],
    ['an array', JSON.stringify([code, '2026-12-14', '21:05'])],
    ['no code', JSON.stringify({ date: '2026-12-14', time: '21:05' })],
    ['a code that is a number', kept({ code: 12345 })],
    ['an empty code', kept({ code: '' })],
    ['markup for a code', kept({ code: '<img src=x onerror=alert(1)>' })],
    ['lower case', kept({ code: code.toLowerCase() })],
    ['a blank in the code', kept({ code: 'J23DW 61TBR' })],
    ['a code too long', kept({ code: Array(12).fill('ABCDE').join('-') })],
    ['no date', JSON.stringify({ code, time: '21:05' })],
    ['a day no calendar has', kept({ date: '2026-02-30' })],
    ['month 13', kept({ date: '2026-13-01' })],
    ['the date as the player reads it', kept({ date: '14.12.2026' })],
    ['hour 24', kept({ time: '24:00' })],
    ['minute 60', kept({ time: '21:60' })],
    ['seconds', kept({ time: '21:05:30' })],
    ['a time that is a number', kept({ time: 2105 })],
    ['too long a value', kept({ padding: 'x'.repeat(2000) })],
  ];
  for (const [what, text] of damaged) assert.equal(parseLastResult(text), null, what);
});

test('the date and time are the device\'s, as the player reads them', () => {
  const result = lastResultAt(code, new Date(2026, 0, 5, 7, 3, 59));
  assert.deepEqual(result, { code, date: '2026-01-05', time: '07:03' });
  assert.equal(shownDate(result.date), '05.01.2026');
  assert.deepEqual(parseLastResult(JSON.stringify(result)), result);
});

test('a store that refuses or throws keeps nothing and fails nothing', () => {
  const items = new Map<string, string>();
  const storage = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
  } as unknown as Storage;
  const store = new LastResultStore(() => storage);
  assert.equal(store.read(), null);
  store.keep({ code, date: '2026-12-14', time: '21:05' });
  assert.deepEqual(JSON.parse(items.get(lastResultKey)!), { code, date: '2026-12-14', time: '21:05' });
  assert.deepEqual(store.read(), { code, date: '2026-12-14', time: '21:05' });
  // The next game's result takes the place of the last.
  store.keep({ code: 'AAAAA-BBBBB-CCCCC-DDDDD-EEEEE', date: '2026-12-15', time: '08:00' });
  assert.equal(store.read()?.code, 'AAAAA-BBBBB-CCCCC-DDDDD-EEEEE');

  const full = { getItem: () => null, setItem: () => { throw new DOMException('full', 'QuotaExceededError'); } } as unknown as Storage;
  assert.doesNotThrow(() => new LastResultStore(() => full).keep({ code, date: '2026-12-14', time: '21:05' }));
  // Storage turned off: reaching localStorage itself throws.
  const off = new LastResultStore(() => { throw new DOMException('denied', 'SecurityError'); });
  assert.equal(off.read(), null);
  assert.doesNotThrow(() => off.keep({ code, date: '2026-12-14', time: '21:05' }));
  assert.equal(new LastResultStore(() => null).read(), null);
});

test('each game\'s result is kept as the window shows it, and nothing else is', () => {
  const items = new Map<string, string>();
  const storage = { getItem: (key: string) => items.get(key) ?? null, setItem: (key: string, value: string) => void items.set(key, value) } as unknown as Storage;
  const listeners: ((control: string, shown: boolean) => void)[] = [];
  const window = { resultBox: { value: '' }, onVisibilityChange: (listener: (control: string, shown: boolean) => void) => void listeners.push(listener) };
  const store = new LastResultStore(() => storage);
  store.keepFrom(window, () => new Date(2026, 11, 14, 21, 5));
  const show = (control: string, shown: boolean) => listeners.forEach((listener) => listener(control, shown));
  window.resultBox.value = code;
  show('Frame3', true);
  show('Text1', false);
  assert.equal(items.size, 0, 'only the result box shown is a result');
  show('Text1', true);
  assert.deepEqual(store.read(), { code, date: '2026-12-14', time: '21:05' });
  window.resultBox.value = 'not a code';
  show('Text1', true);
  assert.equal(store.read()?.code, code, 'a box holding no code keeps the last result');
});
