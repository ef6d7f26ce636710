// When the player's pointer makes a click on a control, as on the desktop: a primary press on the
// control, then its release over the same control (by where the pointer is, so a touch that
// slides off makes none). Every press makes its own click: a double click or a double tap on an
// answer image is two answers. A click that comes with no pointer at all (a screen reader's
// activation) counts too; the pointer's own click events are left alone.
export class Clicks {
  private pressed: Element | null = null;

  constructor(
    private readonly surface: HTMLElement,
    private readonly controlAt: (target: Element | null) => Element | null,
    private readonly onClick: (control: Element) => void,
  ) {
    surface.addEventListener('pointerdown', (event) => this.press(event));
    surface.addEventListener('pointerup', (event) => this.release(event));
    surface.addEventListener('pointercancel', () => (this.pressed = null));
    surface.addEventListener('click', (event) => {
      if (event.detail !== 0) return;
      const control = this.controlAt(event.target as Element | null);
      if (control !== null) this.onClick(control);
    });
  }

  private press(event: PointerEvent): void {
    if (!event.isPrimary || event.button !== 0) return;
    this.pressed = this.controlAt(this.hit(event));
  }

  private release(event: PointerEvent): void {
    if (!event.isPrimary || event.button !== 0) return;
    const pressed = this.pressed;
    this.pressed = null;
    if (pressed !== null && this.controlAt(this.hit(event)) === pressed) this.onClick(pressed);
  }

  // What lies under the pointer now: a touch keeps sending its events to where it began.
  private hit(event: PointerEvent): Element | null {
    return this.surface.ownerDocument.elementFromPoint(event.clientX, event.clientY);
  }
}
