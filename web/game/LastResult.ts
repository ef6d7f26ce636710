// The last game's result kept on the device: a reload or a tab the browser discarded at the result
// would otherwise lose the code before the player has copied it. The code, with the date and time
// the game ended, is kept in localStorage at every game's end, and the start screen shows it, on
// the panel that shows a study's earlier game, until the next game's result takes its place. What
// is read back is checked field by field: a damaged or foreign value is ignored.
import { pageTexts } from './PageTexts';
import { StudyPanel } from './study/StudyPanel';

export interface LastResult {
  /** The result code as the result box showed it. */
  code: string;
  /** The day the game ended, on the device's calendar: YYYY-MM-DD. */
  date: string;
  /** The time it ended, on the device's clock: HH:MM. */
  time: string;
}

export const lastResultKey = 'brindova-last-result';

/** What the store watches of the window (PageWindow): the result box, shown at a game's end. */
export interface ResultWindow {
  readonly resultBox: { readonly value: string };
  onVisibilityChange(listener: (control: string, shown: boolean) => void): void;
}

// A code's groups of digits and capitals; longer than any code, so that only nonsense is refused.
const codePattern = /^[0-9A-Z]{1,25}(-[0-9A-Z]{1,25}){0,9}$/;
const datePattern = /^(\d{4})-(\d{2})-(\d{2})$/;
const timePattern = /^([01]\d|2[0-3]):[0-5]\d$/;

function isDate(text: string): boolean {
  const found = datePattern.exec(text);
  if (found === null) return false;
  const [year, month, day] = found.slice(1).map(Number);
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

/** The result kept as `text`, or null for none, or for anything but a result as kept. */
export function parseLastResult(text: string | null): LastResult | null {
  if (text === null || text.length > 1000) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const { code, date, time } = value as Record<string, unknown>;
  if (typeof code !== 'string' || !codePattern.test(code)) return null;
  if (typeof date !== 'string' || !isDate(date)) return null;
  if (typeof time !== 'string' || !timePattern.test(time)) return null;
  return { code, date, time };
}

/** The result with `code` of a game that ended at `end`, on the device's calendar and clock. */
export function lastResultAt(code: string, end: Date): LastResult {
  const two = (value: number) => String(value).padStart(2, '0');
  return {
    code,
    date: `${end.getFullYear()}-${two(end.getMonth() + 1)}-${two(end.getDate())}`,
    time: `${two(end.getHours())}:${two(end.getMinutes())}`,
  };
}

/** The date as the player reads it: 14.12.2026. */
export function shownDate(date: string): string {
  const [year, month, day] = date.split('-');
  return `${day}.${month}.${year}`;
}

/** The device's storage of the last result. A browser that keeps nothing (storage off, a full or
 * refused store) keeps nothing here either, and nothing fails. */
export class LastResultStore {
  constructor(private readonly storage: () => Storage | null) {}

  /** The store of `window`'s localStorage; reaching it may throw where the player has turned storage off. */
  static of(window: Window): LastResultStore {
    return new LastResultStore(() => window.localStorage);
  }

  read(): LastResult | null {
    try {
      return parseLastResult(this.storage()?.getItem(lastResultKey) ?? null);
    } catch {
      return null;
    }
  }

  keep(result: LastResult): void {
    try {
      this.storage()?.setItem(lastResultKey, JSON.stringify(result));
    } catch {
      // Nothing kept: the code stays in the result box for as long as the page is open.
    }
  }

  /** Keeps each game's result as soon as the window shows it. */
  keepFrom(window: ResultWindow, now: () => Date = () => new Date()): void {
    window.onVisibilityChange((control, shown) => {
      const code = window.resultBox.value;
      if (control === 'Text1' && shown && codePattern.test(code)) this.keep(lastResultAt(code, now()));
    });
  }
}

/** Shows the last result over the foot of the start screen; null when there is none. */
export function showLastResult(document: Document, result: LastResult | null): StudyPanel | null {
  if (result === null) return null;
  const panel = new StudyPanel(document);
  panel.say(pageTexts.lastResult(shownDate(result.date), result.time));
  panel.showCode(result.code);
  return panel;
}
