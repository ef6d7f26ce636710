// The window's texts and targets on a small screen. Drawn at half its size, as on a phone, the
// window's dialog font would be 6 CSS px and SKIP a 12 px strip; so wherever the scale would draw a
// text below `smallestTextPx` its font grows to that size, and wherever a control that takes
// clicks would be smaller than `smallestTargetPx` (WCAG 2.5.8) its hit area grows to that size.
// Neither moves a control: a text grows inside its control's box, and a hit area grows by a
// transparent padding around the control's own content box, which keeps the place and size the
// layout gives it (the picture or the caption is drawn exactly where it was). The layout stays the
// one table's; this adds only the two minimums. A small screen is one that draws the window below
// its own size: at its own size or larger (a laptop's 1366×768 draws it at 1.29) the window is the
// desktop's, SKIP's 22 px strip too, which has no other target near it (WCAG 2.5.8's spacing).
import type { Place, Rect, Vocabulary, WindowLayout } from '../brindova-web';
import type { PageWindow } from './PageWindow';

/** The smallest text in CSS px. */
export const smallestTextPx = 12;
/** The smallest side of a target in CSS px (WCAG 2.5.8's minimum). */
export const smallestTargetPx = 24;

interface Target {
  element: HTMLElement;
  /** The control's own box in its container. */
  rect: Rect;
  /** Where its hit area may reach, in its container: the window's client area and the container's box. */
  room: Rect;
}

export class LegibleControls {
  private readonly texts: { element: HTMLElement; place: Place }[] = [];
  private readonly targets: Target[] = [];

  constructor(window: PageWindow, layout: WindowLayout, words: Vocabulary) {
    const geometry = new Map(layout.places.map((place) => [place.name as string, place.geometry]));
    for (const place of layout.places) if (place.typeface !== 'none') this.texts.push({ element: window.control(place.name), place });
    // A panel clips what lies in it, and the window clips its panels: a hit area reaches no further.
    const roomIn = (container: string): Rect => {
      const { width, height } = layout.clientArea;
      if (container === 'Form1') return { x: 0, y: 0, width, height };
      const box = geometry.get(container)!;
      const left = Math.max(0, -box.x);
      const top = Math.max(0, -box.y);
      return { x: left, y: top, width: Math.min(box.width, width - box.x) - left, height: Math.min(box.height, height - box.y) - top };
    };
    for (const { control, elements } of words.clickable) {
      if (elements === 0) {
        const place = layout.places.find((candidate) => candidate.name === control);
        if (place !== undefined) this.targets.push({ element: window.control(control), rect: place.geometry, room: roomIn(place.container) });
      } else if (control === 'Image1') {
        const room = roomIn('Frame1');
        layout.answerImages.forEach((rect, code) => this.targets.push({ element: window.answerImage(code), rect, room }));
      }
    }
  }

  /** The window is drawn at `scale` of its own size. */
  fit(scale: number): void {
    const small = scale < 1;
    for (const { element, place } of this.texts) element.style.fontSize = (small ? Math.max(place.fontPixels, smallestTextPx / scale) : place.fontPixels) + 'px';
    for (const target of this.targets) this.grow(target, small ? smallestTargetPx / scale : 0);
  }

  // Grows the hit area to `side` in each direction it falls short, evenly about the control where
  // its room allows, else towards where there is room.
  private grow({ element, rect, room }: Target, side: number): void {
    const [left, right] = margins(rect.x, rect.width, room.x, room.x + room.width, side);
    const [top, bottom] = margins(rect.y, rect.height, room.y, room.y + room.height, side);
    element.style.left = rect.x - left + 'px';
    element.style.top = rect.y - top + 'px';
    element.style.width = rect.width + left + right + 'px';
    element.style.height = rect.height + top + bottom + 'px';
    element.style.padding = left + right + top + bottom === 0 ? '' : `${top}px ${right}px ${bottom}px ${left}px`;
  }
}

/** The margins before and after a span [start, start + length) that make it `side` long within [low, high). */
function margins(start: number, length: number, low: number, high: number, side: number): [number, number] {
  const missing = Math.max(0, side - length);
  if (missing === 0) return [0, 0];
  let before = missing / 2;
  let after = missing / 2;
  if (start - before < low) {
    after += before - (start - low);
    before = start - low;
  }
  if (start + length + after > high) {
    before += after - (high - start - length);
    after = high - start - length;
  }
  before = Math.max(0, Math.min(before, start - low));
  return [before, Math.max(0, after)];
}
