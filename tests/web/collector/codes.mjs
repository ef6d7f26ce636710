// Codes for the collector's tests and benchmark: made by the native brindova-code, then copied,
// damaged and wrapped in the chatter collectors get, with a seeded generator so every run has the
// same file.
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

export const alphabet = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';

export function random(seed) {
  let state = seed >>> 0 || 1;
  const next = () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state / 2 ** 32;
  };
  next.int = (n) => Math.floor(next() * n);
  next.pick = (list) => list[next.int(list.length)];
  return next;
}

export function tool(path, args, { keyFile = '', input } = {}) {
  const run = spawnSync(path, args, {
    env: { ...process.env, BRINDOVA_RESULT_KEY_FILE: keyFile },
    input,
    maxBuffer: 1 << 30,
  });
  if (run.error) throw run.error;
  return { status: run.status, stdout: run.stdout, stderr: run.stderr.toString() };
}

export function newKey(toolPath, file) {
  const made = tool(toolPath, ['new-key', file]);
  if (made.status !== 0) throw new Error(`new-key failed: ${made.stderr}`);
  return file;
}

export function makeCode(toolPath, text, keyFile = '') {
  const made = tool(toolPath, ['make', text], { keyFile });
  if (made.status !== 0) throw new Error(`make ${JSON.stringify(text)} failed: ${made.stderr}`);
  return made.stdout.toString().trim();
}

// Codes of every kind a collector meets: unsigned and signed with the collector's key, signed
// with another key, and codes of texts that are no game result (with controls and separators
// the table must show escaped).
export function makeCodeSet(toolPath, { keyFile, otherKeyFile, results = 40, seed = 1 }) {
  const rnd = random(seed);
  const result = () => `p: ${rnd.int(1000)} ${rnd.int(1000)}`;
  const codes = { unsigned: [], signed: [], otherKey: [], texts: [] };
  for (let i = 0; i < results; ++i) {
    codes.unsigned.push(makeCode(toolPath, result()));
    codes.signed.push(makeCode(toolPath, result(), keyFile));
  }
  for (let i = 0; i < results / 4; ++i) codes.otherKey.push(makeCode(toolPath, result(), otherKeyFile));
  for (const text of ['привет', '=SUM(A1:A9)', '-1+2', '@cmd', 'a\u001b[31mred', 'line\u2028sep\u2029para', 'back\\slash "quoted", comma', 'p: 07 9', 'p: 5  9'])
    codes.texts.push(makeCode(toolPath, text, rnd() < 0.5 ? keyFile : ''));
  return codes;
}

const dashes = ['-', '\u2013', '\u2014', '\u2212', '\u2010'];

// One way a person may type or break a code.
function typed(code, rnd) {
  let text = code;
  switch (rnd.int(16)) {
    case 0: return text.toLowerCase();
    case 1: return text.replaceAll('-', rnd.pick(dashes));
    case 2: return text.replaceAll('0', 'O').replaceAll('1', rnd.pick(['I', 'l']));
    case 3: return text.replaceAll('-', ' ');
    case 4: return text.replaceAll('-', '');
    case 5: { // one character changed
      const at = rnd.int(text.length);
      return text.slice(0, at) + rnd.pick([...alphabet]) + text.slice(at + 1);
    }
    case 6: { // two neighbours swapped
      const at = rnd.int(text.length - 1);
      return text.slice(0, at) + text[at + 1] + text[at] + text.slice(at + 2);
    }
    case 7: return text.slice(0, text.length - 1 - rnd.int(8)); // cut short
    case 8: return text + rnd.pick([...alphabet]) + rnd.pick([...alphabet]); // too long
    case 9: { // a Cyrillic look-alike or a letter no code uses
      const at = rnd.int(text.length);
      return text.slice(0, at) + rnd.pick(['Ж', 'А', 'С', 'Е', 'U', '!', 'Ø']) + text.slice(at + 1);
    }
    case 10: { // two characters changed: now and then the check symbol passes, and the tag must catch it
      let changed = text;
      for (let n = 0; n < 2; ++n) {
        const at = rnd.int(changed.length);
        if (changed[at] !== '-') changed = changed.slice(0, at) + rnd.pick([...alphabet]) + changed.slice(at + 1);
      }
      return changed;
    }
    case 11: return text.replace('-', '- ');
    default: return text;
  }
}

const names = ['Аня', 'Борис', 'Вера', 'Глеб', 'Дима', 'Ева', 'Жора', 'Зоя', 'Иван', 'Кира'];

function chatter(code, rnd) {
  switch (rnd.int(12)) {
    case 0: return `${rnd.pick(names)}: ${code}`;
    case 1: return `Код: ${code}`;
    case 2: return `Привет! Мой результат ${code} — спасибо!!`;
    case 3: return `"${rnd.pick(names)}",${code},2026-12-${10 + rnd.int(20)}`;
    case 4: return `> Код: ${code}`;
    case 5: return `${rnd.pick(names)} — ${code}\r`;
    case 6: return `${code} ${rnd.pick(names)} 5Б класс`;
    case 7: return `\t${code}\t`;
    default: return code;
  }
}

function garbage(rnd) {
  switch (rnd.int(9)) {
    case 0: return '';
    case 1: return 'Results, class 5B';
    case 2: return 'Subject: Re: результаты олимпиады';
    case 3: return `From: ${rnd.pick(names)} <pupil${rnd.int(99)}@school.example>`;
    case 4: return Array.from({ length: 5 + rnd.int(40) }, () => rnd.pick([...alphabet, ' ', '-'])).join('');
    case 5: return Array.from({ length: 30 }, () => String.fromCharCode(rnd.int(0x500))).join('');
    case 6: return 'Date: Sun, 13 Dec 2026 10:12:00 +0300';
    case 7: return '823C0-R19A8-71VRV-APDTS'; // a code of the first layout
    default: return '=HYPERLINK("http://example.invalid","x") 2026-12-13 12345';
  }
}

// The lines of a mixed file, as strings; bytes that are not UTF-8 are added by the writer.
export function mixedLines(codes, { lines = 10_000, seed = 7, hugeLine = true } = {}) {
  const rnd = random(seed);
  const all = [...codes.unsigned, ...codes.signed, ...codes.otherKey, ...codes.texts];
  const out = [];
  const sent = [];
  while (out.length < lines) {
    const roll = rnd();
    if (roll < 0.2) out.push(garbage(rnd));
    else if (roll < 0.3 && sent.length) out.push(chatter(rnd.pick(sent), rnd)); // sent again
    else if (roll < 0.35) out.push(`${chatter(rnd.pick(all), rnd)} и ещё ${rnd.pick(all)}`); // two in a line
    else {
      const code = rnd.pick(all);
      sent.push(code);
      out.push(chatter(typed(code, rnd), rnd));
    }
  }
  if (hugeLine) {
    // A line of a megabyte: code characters and words, with a good code inside it.
    const parts = [];
    let size = 0;
    while (size < 1 << 20) {
      const word = rnd() < 0.5 ? Array.from({ length: 1 + rnd.int(12) }, () => rnd.pick([...alphabet])).join('') : rnd.pick(names);
      parts.push(word);
      size += word.length + 1;
    }
    parts.splice(parts.length >> 1, 0, codes.signed[0]);
    out.splice(lines >> 1, 0, parts.join(' '));
  }
  return out;
}

export function writeMixedFile(file, lines) {
  // A few lines carry bytes that are not UTF-8, as a mail export in another encoding would.
  const buffers = lines.map((line, i) =>
    i % 997 === 5 ? Buffer.concat([Buffer.from(line), Buffer.from([0xff, 0xc3, 0x28, 0xe2, 0x82])]) : Buffer.from(line),
  );
  writeFileSync(file, Buffer.concat(buffers.flatMap((b) => [b, Buffer.from('\n')])));
  return file;
}

// Only good codes, sent once each: what a season of results looks like, for the benchmark.
export function cleanLines(codes, count, seed = 3) {
  const rnd = random(seed);
  const all = [...codes.unsigned, ...codes.signed];
  return Array.from({ length: count }, (_, i) => `${rnd.pick(names)} ${i}: ${all[i % all.length]}`);
}

export { join };
