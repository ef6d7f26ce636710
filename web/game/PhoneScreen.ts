// The page on a phone. Held upright, a phone draws the window at half its size with most of the
// screen empty: the page asks, in a band at the top that game.css shows only on a narrow upright
// screen, to turn it. At the start, on a phone, the page asks the browser for the whole screen and
// for landscape: where the browser allows (Chrome on Android), the game fills the screen turned;
// where it does not (Safari on the iPhone, a desktop), nothing changes and nothing fails.
import { pageTexts } from './PageTexts';
import { pageMain } from './PageMain';

/** Adds the note that asks to turn the phone; it shows only while the screen is narrow and upright. */
export function askToTurnWhenUpright(document: Document): HTMLElement {
  const note = document.createElement('p');
  note.className = 'turn-note';
  note.setAttribute('role', 'note');
  note.textContent = pageTexts.turnPhone;
  pageMain(document).append(note);
  return note;
}

// A phone: touch first, and a screen whose short side is a phone's.
const phoneQuery = '(pointer: coarse)';
const phoneShortSide = 600;

interface LockableOrientation {
  lock?: (orientation: string) => Promise<void>;
}

/**
 * On a phone, asks for the whole screen and for landscape; called inside the player's start
 * gesture, which the Fullscreen API requires. Each step is tried only where the browser has it,
 * and a refusal is no fault: the game plays as it is.
 */
export function playFullScreenOnPhone(window: Window): void {
  const document = window.document;
  const screen = window.screen;
  const phone = window.matchMedia?.(phoneQuery).matches === true && Math.min(screen.width, screen.height) <= phoneShortSide;
  if (!phone || !document.fullscreenEnabled || document.fullscreenElement !== null) return;
  const root = document.documentElement;
  if (typeof root.requestFullscreen !== 'function') return;
  let asked: Promise<void>;
  try {
    asked = root.requestFullscreen({ navigationUI: 'hide' });
  } catch {
    return;
  }
  // Most browsers lock the orientation only in full screen.
  void Promise.resolve(asked)
    .then(() => (screen.orientation as LockableOrientation | undefined)?.lock?.('landscape'))
    .catch(() => undefined);
}
