// The window scaled uniformly to fit the browser's viewport, and centred: on a phone in either
// orientation it fills the width or the height. Only the drawing scales; the game inside goes on
// untouched by a resize or a rotation. Where the scale would draw a text or a target too small, it
// grows inside its control's box (LegibleControls).
import type { LegibleControls } from './LegibleControls';
import type { PageWindow } from './PageWindow';

export class ScreenFit {
  constructor(private readonly window: PageWindow, private readonly fixedScale?: number, private readonly legible?: LegibleControls) {
    const view = window.element.ownerDocument.defaultView!;
    view.addEventListener('resize', () => this.fit());
    view.visualViewport?.addEventListener('resize', () => this.fit());
    this.fit();
  }

  fit(): void {
    const element = this.window.element;
    const view = element.ownerDocument.defaultView!;
    const width = parseFloat(element.style.width);
    const height = parseFloat(element.style.height);
    const viewWidth = view.innerWidth;
    const viewHeight = view.innerHeight;
    const scale = this.fixedScale ?? Math.min(viewWidth / width, viewHeight / height);
    const left = Math.max(0, (viewWidth - width * scale) / 2);
    const top = Math.max(0, (viewHeight - height * scale) / 2);
    element.style.transform = `translate(${left}px, ${top}px) scale(${scale})`;
    this.window.setPictureScale(scale);
    this.legible?.fit(scale);
  }
}
