// The start screen, over the whole viewport: browsers let a page sound only from the player's
// gesture on, so the game waits for one click, tap or key here, and the intro starts from it.
// The screen itself, its Russian text and its look are index.html's and game.css's, painted with
// the page before any script has run; the script only takes it over.
export class StartScreen {
  readonly element: HTMLElement;
  // The radio button over the whole screen: a click or a tap that came before the script left it
  // checked.
  private readonly catcher: HTMLInputElement | null;

  /** Takes over the page's start screen (`#start-screen`). */
  constructor(document: Document) {
    const element = document.getElementById('start-screen');
    if (element === null) throw new Error('the page has no start screen (#start-screen)');
    this.element = element;
    this.catcher = element.querySelector<HTMLInputElement>('input.start-catch');
    (this.catcher ?? element).focus({ preventScroll: true });
  }

  /** Whether the player asked to start before the script was there to hear it. */
  get askedEarly(): boolean {
    return this.catcher?.checked === true;
  }

  /**
   * Calls `start` once: at once if the player asked before the script came, else inside the
   * first gesture; and takes the screen away.
   */
  whenStarted(start: () => void): void {
    const document = this.element.ownerDocument;
    let started = false;
    const begin = (event?: Event) => {
      if (started) return;
      started = true;
      event?.preventDefault();
      event?.stopImmediatePropagation();
      document.removeEventListener('keydown', onKey, true);
      this.element.remove();
      start();
    };
    const onKey = (event: KeyboardEvent) => {
      // A modifier alone or Tab is no start, nor a shortcut (a copy of the last result's code).
      if (['Shift', 'Control', 'Alt', 'Meta', 'Tab', 'CapsLock'].includes(event.key) || event.repeat) return;
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      begin(event);
    };
    this.element.addEventListener('click', begin);
    document.addEventListener('keydown', onKey, true);
    if (this.askedEarly) begin();
  }

  /** Takes the screen away without starting: the page shows a message in its place. */
  withdraw(): void {
    this.element.remove();
  }
}
