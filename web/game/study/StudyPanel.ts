// The study's panel over the foot of the page: what became of the result (being sent, waiting for
// the network, verified), the code of an earlier game when there is one, and the study's
// completion link. A view only: the study mode says what it shows.
import { studyTexts } from './StudyTexts';
import { pageMain } from '../PageMain';

export class StudyPanel {
  readonly element: HTMLElement;
  private readonly note: HTMLParagraphElement;
  private readonly codeLine: HTMLParagraphElement;
  private readonly codeBox: HTMLInputElement;
  private readonly completion: HTMLAnchorElement;

  constructor(document: Document) {
    this.element = document.createElement('section');
    this.element.className = 'study-panel';
    this.element.setAttribute('role', 'status');
    this.element.setAttribute('aria-live', 'polite');
    this.element.hidden = true;
    this.note = document.createElement('p');
    this.note.className = 'study-note';
    this.codeLine = document.createElement('p');
    this.codeLine.className = 'study-code';
    this.codeLine.hidden = true;
    const label = document.createElement('label');
    label.textContent = studyTexts.codeLabel + ': ';
    this.codeBox = document.createElement('input');
    this.codeBox.readOnly = true;
    this.codeBox.spellcheck = false;
    this.codeBox.addEventListener('focus', () => this.codeBox.select());
    label.append(this.codeBox);
    this.codeLine.append(label);
    this.completion = document.createElement('a');
    this.completion.className = 'study-completion';
    this.completion.textContent = studyTexts.completion;
    // The study's own site learns nothing of the link the player came by.
    this.completion.rel = 'noreferrer';
    this.completion.hidden = true;
    this.element.append(this.note, this.codeLine, this.completion);
    pageMain(document).append(this.element);
  }

  say(note: string): void {
    this.note.textContent = note;
    this.element.hidden = false;
  }

  /** A code of the panel's own (an earlier game's); the game's own code stays in its result box. */
  showCode(code: string): void {
    this.codeBox.value = code;
    this.codeBox.size = Math.max(code.length, 10);
    this.codeLine.hidden = false;
  }

  showCompletion(url: string | null): void {
    if (url === null) return;
    this.completion.href = url;
    this.completion.hidden = false;
  }

  /** Takes the panel away, with its code and link. */
  clear(): void {
    this.element.hidden = true;
    this.note.textContent = '';
    this.codeBox.value = '';
    this.codeLine.hidden = true;
    this.completion.removeAttribute('href');
    this.completion.hidden = true;
  }

  get shownCode(): string {
    return this.codeLine.hidden ? '' : this.codeBox.value;
  }
}
