// The start screen, over the whole viewport: browsers let a page sound only from the player's
// gesture on, so the game waits for one click, tap or key here, and the intro starts from it.
export class StartScreen {
  readonly element: HTMLElement;

  constructor(document: Document, parent: HTMLElement) {
    this.element = document.createElement('div');
    this.element.className = 'start-screen';
    this.element.setAttribute('role', 'button');
    this.element.tabIndex = 0;
    const title = document.createElement('h1');
    title.textContent = 'Brindova';
    const what = document.createElement('p');
    what.textContent = 'Игра на память: запомните фигуры и ответьте на вопрос о них.';
    const how = document.createElement('p');
    how.className = 'start-prompt';
    how.textContent = 'Нажмите сюда, коснитесь экрана или нажмите любую клавишу, чтобы начать.';
    this.element.append(title, what, how);
    this.element.setAttribute('aria-label', 'Начать игру');
    parent.append(this.element);
    this.element.focus({ preventScroll: true });
  }

  /** Calls `start` inside the first gesture, once, and takes the screen away. */
  whenStarted(start: () => void): void {
    const document = this.element.ownerDocument;
    let started = false;
    const begin = (event: Event) => {
      if (started) return;
      started = true;
      event.preventDefault();
      event.stopImmediatePropagation();
      document.removeEventListener('keydown', onKey, true);
      this.element.remove();
      start();
    };
    const onKey = (event: KeyboardEvent) => {
      // A modifier alone or Tab is no start.
      if (['Shift', 'Control', 'Alt', 'Meta', 'Tab', 'CapsLock'].includes(event.key) || event.repeat) return;
      begin(event);
    };
    this.element.addEventListener('click', begin);
    document.addEventListener('keydown', onKey, true);
  }
}
