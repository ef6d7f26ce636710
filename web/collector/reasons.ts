// The decoder's reasons in Russian, for the tables the collector reads. The decoder writes its
// reasons in one machine-readable English form, the form the downloads keep byte for byte as
// brindova-code writes them; only what is shown on a page is translated, here, once.

// A character no code uses, named by the decoder as «"ж" (U+0436)», «U+00A0» (an invisible one) or
// «the byte 0xC3, which is not UTF-8,», and where it stands.
function strayCharacter(named: string, position: string): string {
  const byte = /^the byte (0x[0-9A-F]{2}), which is not UTF-8,$/.exec(named);
  if (byte) return `знак ${position} — байт ${byte[1]}, который не UTF-8`;
  const shown = /^"(.+)" \((U\+[0-9A-F]+)\)$/u.exec(named);
  // A letter of another alphabet is most often a look-alike typed in place of a code's Latin one.
  if (shown && /^\p{L}$/u.test(shown[1]))
    return `знак ${position} — буква «${shown[1]}» (${shown[2]}), а в кодах только латинские буквы и цифры`;
  return `знак ${position} — ${shown ? `«${shown[1]}» (${shown[2]})` : named}, такого в кодах не бывает`;
}

// Each reason's English pattern beside its Russian text, which is given the pattern's captures.
const reasons: readonly [RegExp, (...captures: string[]) => string][] = [
  [/^the code is damaged or mistyped$/, () => 'код повреждён или набран с ошибкой'],
  [/^the code is empty$/, () => 'код пуст'],
  [/^the code is too short$/, () => 'код слишком короткий'],
  [/^the code is longer than any code$/, () => 'код длиннее любого кода'],
  [
    /^the code holds a character that no code uses, (.+) at character (\d+)$/,
    strayCharacter,
  ],
  [
    /^the line is longer than (\d+) bytes, the most a line may hold, and was passed over$/,
    (bytes) => `строка длиннее ${bytes} байт — больше, чем может быть в строке, — и пропущена`,
  ],
  [
    /^the code is integrity-only \(not signed\), and only signed codes are accepted$/,
    () => 'код без подписи, а принимаются только подписанные',
  ],
  [
    /^the code was made by an older version of the game, whose codes this decoder no longer reads$/,
    () => 'код сделан старой версией игры, чьи коды больше не читаются',
  ],
  [/^the code was made by another version of the coder$/, () => 'код сделан другой версией шифратора'],
  [
    /^the code is not in the form the game writes for its text: it was altered$/,
    () => 'текст кода записан не так, как его пишет игра: код изменён',
  ],
  [/^the code is signed, but there is no key to check it$/, () => 'код подписан, но ключа для проверки нет'],
  [/^the code was not made with this key, or it was altered$/, () => 'код сделан не этим ключом или изменён'],
  [/^the code's tag does not match: it is damaged or was altered$/, () => 'контрольная часть кода не сходится: код повреждён или изменён'],
];

/** The reason in Russian; a reason this page does not know is shown as the decoder wrote it. */
export function reasonInRussian(reason: string): string {
  for (const [pattern, text] of reasons) {
    const match = pattern.exec(reason);
    if (match) return text(...match.slice(1));
  }
  return reason;
}

/** Whether the page knows the reason (for the tests: every reason the decoder gives must be known). */
export function isKnownReason(reason: string): boolean {
  return reason === '' || reasons.some(([pattern]) => pattern.test(reason));
}

// Why a key file is no key, as the decoder says it, beside the Russian.
const keyFaults: readonly [RegExp, (...captures: string[]) => string][] = [
  [/^the key file is empty$/, () => 'файл пуст'],
  [/^the key file is far longer than a key$/, () => 'файл намного длиннее ключа'],
  [
    /^a key must be (\d+) hex digits \(256 bits\), not (\d+) characters$/,
    (digits, count) => `в ключе ${digits} шестнадцатеричных цифр (256 бит), а в файле ${count} знаков (байт)`,
  ],
  [
    /^a key must be hex digits only, and character (\d+) is not one$/,
    (position) => `в ключе только шестнадцатеричные цифры, а знак ${position} — не цифра`,
  ],
];

/** A key file's fault in Russian; one this page does not know is shown as the decoder wrote it. */
export function keyFaultInRussian(fault: string): string {
  for (const [pattern, text] of keyFaults) {
    const match = pattern.exec(fault);
    if (match) return text(...match.slice(1));
  }
  return fault;
}
