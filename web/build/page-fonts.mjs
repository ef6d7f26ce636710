// The page's fonts: the two faces of Liberation Sans the game carries (assets/fonts), cut down to
// the characters the page can show and served as WOFF2 (fontTools from Debian's
// python3-fonttools, python3-brotli for the WOFF2 compression; subset-font.py beside this file).
//
// The characters come from where the texts are, never from a list kept by hand:
//  - every text the module gives the window: the captions of the start state and of the layout
//    table, the texts for screen readers and the fault's heading, every question a round can ask
//    (questionTexts());
//  - every character of the page's own texts, in the built index.html (the start screen, the
//    message without scripts) and in the bundled script (the page's messages);
//  - printable ASCII: the result code's letters and digits, "SKIP", and the technical detail in
//    parentheses of a fault's message, which may be any such text.
//
// The cut faces are renamed, as the font licence asks of a modified version (the name
// "Liberation" is reserved to the original): the page's family is "Brindova Sans".
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

export const fontFamily = 'Brindova Sans';
// Debian's own Python, which python3-fonttools is installed for (another python3 may come first
// on the path).
export const debianPython = '/usr/bin/python3';
/** The served files, by the face of assets/fonts they are cut from. */
export const pageFonts = [
  { source: 'LiberationSans-Regular.ttf', file: 'BrindovaSans-Regular.woff2' },
  { source: 'LiberationSans-Bold.ttf', file: 'BrindovaSans-Bold.woff2' },
];

function stringsIn(value, into) {
  if (typeof value === 'string') into.push(value);
  else if (Array.isArray(value)) for (const item of value) stringsIn(item, into);
  else if (value !== null && typeof value === 'object') for (const item of Object.values(value)) stringsIn(item, into);
  return into;
}

/** Every text the module gives the window, as a list of strings. */
export async function moduleTexts(moduleDir) {
  const require = createRequire(import.meta.url);
  const { loadBrindova } = require(resolve(moduleDir, 'brindova-web.js'));
  const brindova = await loadBrindova({ wasmUrl: resolve(moduleDir, 'brindova-web.wasm') });
  return stringsIn([brindova.windowStartState(), brindova.windowLayout(), brindova.playerTexts(), brindova.questionTexts()], []);
}

/** A script's text with its escapes \uXXXX and \u{X...} read as the characters they stand for. */
export function unescapedScript(text) {
  return text
    .replace(/\\u\{([0-9a-fA-F]+)\}/g, (_, hex) => String.fromCodePoint(parseInt(hex, 16)))
    .replace(/\\u([0-9a-fA-F]{4})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
}

/** The characters the page can show, sorted, each once. */
export function pageCharacters(texts) {
  const characters = new Set();
  for (let code = 0x20; code < 0x7f; ++code) characters.add(String.fromCharCode(code));
  for (const text of texts) {
    for (const character of text) {
      // Controls and the line breaks of the sources are no glyphs.
      if (character.codePointAt(0) >= 0x20 && character.codePointAt(0) !== 0x7f) characters.add(character);
    }
  }
  return [...characters].sort((a, b) => a.codePointAt(0) - b.codePointAt(0)).join('');
}

/**
 * Writes the page's two fonts into `fontsDir`, cut to the characters of the module's texts and
 * of the page's own files `pageFiles` (index.html, the bundled script). Returns what it wrote.
 */
export async function writePageFonts({ moduleDir, sourceDir, fontsDir, pageFiles }) {
  const texts = await moduleTexts(moduleDir);
  for (const file of pageFiles) texts.push(unescapedScript(readFileSync(file, 'utf8')));
  const characters = pageCharacters(texts);
  const scratch = mkdtempSync(join(tmpdir(), 'brindova-fonts-'));
  try {
    const list = join(scratch, 'characters.txt');
    writeFileSync(list, characters);
    return pageFonts.map(({ source, file }) => {
      const from = join(sourceDir, 'assets/fonts', source);
      const to = join(fontsDir, file);
      execFileSync(debianPython, [join(here, 'subset-font.py'), from, list, to, fontFamily], { stdio: ['ignore', 'inherit', 'inherit'] });
      return { file, bytes: statSync(to).size, sourceBytes: statSync(from).size, characters: [...characters].length };
    });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}
