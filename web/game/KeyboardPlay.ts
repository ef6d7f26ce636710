// Plays the game from the keyboard by the very clicks the mouse makes, and only where the mouse
// could make them, by the keys' rules both windows share (the module's keyAction): Escape or
// Space clicks "SKIP"; Space or Return clicks the Question button; in the answer grid the arrows
// move the white frame (on the first image each time the grid is shown) and Space or Return
// clicks the image it rings. The keyboard focus follows by the rules both windows share (the
// module's focusChange), so a screen reader reads the button and the image in the frame; at game
// over the result box takes it with the whole code selected. Tab is the browser's (keyAction passes
// it): it moves through the controls the player can reach, and out of the page.
import type { Brindova, ControlName, KeyName } from '../brindova-web';
import type { PageWindow } from './PageWindow';

const keyNames: Record<string, KeyName> = {
  ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'up', ArrowDown: 'down', Left: 'left', Right: 'right', Up: 'up', Down: 'down',
  ' ': 'space', Spacebar: 'space', Enter: 'enter', Escape: 'escape', Esc: 'escape', Tab: 'tab',
};

export class KeyboardPlay {
  private focused: number;
  private active = false;

  constructor(
    private readonly brindova: Brindova,
    private readonly window: PageWindow,
    private readonly click: (control: string, index: number) => void,
  ) {
    this.focused = brindova.vocabulary().firstFocused;
    const document = window.element.ownerDocument;
    document.addEventListener('keydown', (event) => this.keyDown(event), true);
    // A focused button presses itself on the release of Space: only the rules above press it.
    document.addEventListener('keyup', (event) => {
      if (this.active && (event.key === ' ' || event.key === 'Enter') && event.target instanceof HTMLButtonElement) event.preventDefault();
    }, true);
    window.onVisibilityChange((control, shown) => this.followVisibility(control, shown));
  }

  /** From now on the keys play; before, the start screen has them. */
  start(): void {
    this.active = true;
  }

  stop(): void {
    this.active = false;
  }

  private keyDown(event: KeyboardEvent): void {
    if (!this.active) return;
    const key = keyNames[event.key] ?? 'other';
    const modified = event.ctrlKey || event.altKey || event.metaKey || event.shiftKey;
    const action = this.brindova.keyAction(key, modified, event.repeat, this.focused,
      (control, index) => this.window.reachable(this.window.clickTarget(control, index)));
    switch (action.action) {
      case 'pass':
        // The game's buttons press only by the rules.
        if ((key === 'space' || key === 'enter') && event.target instanceof HTMLButtonElement) event.preventDefault();
        return;
      case 'take': break;
      case 'click': this.click(action.control, action.index); break;
      case 'moveFocus': this.focusImage(action.focused); break;
    }
    event.preventDefault();
  }

  private focusImage(code: number): void {
    this.focused = code;
    const image = this.window.answerImage(code);
    this.window.ringImage(code);
    if (this.window.reachable(image)) image.focus({ preventScroll: true });
  }

  private followVisibility(control: ControlName, shown: boolean): void {
    const document = this.window.element.ownerDocument;
    const element = this.window.control(control);
    const focus = document.activeElement;
    switch (this.brindova.focusChange(control, shown)) {
      case 'none': return;
      case 'keepInsidePanel':
        if (focus instanceof HTMLElement && this.window.element.contains(focus) && !element.contains(focus)) focus.blur();
        return;
      case 'leave':
        if (focus instanceof HTMLElement && element.contains(focus)) focus.blur();
        return;
      case 'offerResultCode':
        if (element instanceof HTMLInputElement) {
          element.focus({ preventScroll: true });
          element.select();
        }
        return;
      case 'firstImage':
        this.focusImage(this.brindova.vocabulary().firstFocused);
        return;
      case 'takeIfReachable':
        if (this.window.reachable(element)) element.focus({ preventScroll: true });
        return;
    }
  }
}
