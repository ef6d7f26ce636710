// Plays the game from the keyboard by the very clicks the mouse makes, and only where the mouse
// could make them, by the keys' rules both windows share (the module's keyResponse): Escape or
// Space clicks "SKIP"; Space or Return clicks the Question button; in the answer grid the arrows
// move the white frame (on the first image each time the grid is shown) and Space or Return
// clicks the image it rings. The keyboard focus follows, so a screen reader reads the button and
// the image in the frame; at game over the result box takes it with the whole code selected.
import type { Brindova, ControlName, KeyName } from '../brindova-web';
import type { ControlClick, PageWindow } from './PageWindow';

const keyNames: Record<string, KeyName> = {
  ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'up', ArrowDown: 'down', Left: 'left', Right: 'right', Up: 'up', Down: 'down',
  ' ': 'space', Spacebar: 'space', Enter: 'enter', Escape: 'escape', Esc: 'escape', Tab: 'tab',
};

export class KeyboardPlay {
  private focused = 0;
  private active = false;

  constructor(
    private readonly brindova: Brindova,
    private readonly window: PageWindow,
    private readonly click: (click: ControlClick) => void,
  ) {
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
    const modified = event.ctrlKey || event.altKey || event.metaKey || (event.shiftKey && key !== 'tab');
    const image = this.window.answerImage(this.focused);
    const response = this.brindova.keyResponse(key, modified, event.repeat, {
      skip: this.window.reachable(this.window.control('Label4')),
      question: this.window.reachable(this.window.control('Command1')),
      focusedImage: this.window.reachable(image),
    });
    if (response === 'pass') {
      // The game's buttons press only by the rules.
      if ((key === 'space' || key === 'enter') && event.target instanceof HTMLButtonElement) event.preventDefault();
      return;
    }
    event.preventDefault();
    switch (response) {
      case 'clickSkip': this.click({ event: 'label4Click', index: 0 }); break;
      case 'clickQuestion': this.click({ event: 'command1Click', index: 0 }); break;
      case 'clickFocusedImage': this.click({ event: 'image1Click', index: this.focused }); break;
      case 'moveFocus': this.focusImage(this.brindova.movedFocus(this.focused, key)); break;
      default: break;
    }
  }

  private focusImage(code: number): void {
    this.focused = code;
    const image = this.window.answerImage(code);
    this.window.ringImage(code);
    if (this.window.reachable(image)) image.focus({ preventScroll: true });
  }

  // The focus goes to the control the player can act on now, and leaves a control as it
  // disappears, so that a screen reader never reads a hidden one.
  private followVisibility(control: ControlName, shown: boolean): void {
    const document = this.window.element.ownerDocument;
    const element = this.window.control(control);
    const focus = document.activeElement;
    if (control === 'Frame3') {
      // The panel covers the game: the focus may stay only on what lies in the panel.
      if (shown && focus instanceof HTMLElement && this.window.element.contains(focus) && !element.contains(focus)) focus.blur();
      return;
    }
    if (!shown) {
      if (focus instanceof HTMLElement && element.contains(focus)) focus.blur();
      return;
    }
    if (control === 'Text1') {
      // The player's next step is to copy the code: it is focused with the whole code selected.
      const box = this.window.resultBox;
      box.focus({ preventScroll: true });
      box.select();
      return;
    }
    if (control === 'Frame1') this.focusImage(0);
    else if (this.window.reachable(element)) element.focus({ preventScroll: true });
  }
}
