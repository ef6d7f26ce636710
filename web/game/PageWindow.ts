// The game's window in the page: every control of the desktop window, made once from the one
// layout table, in its start state; the window operations the game asks for, carried out on the
// DOM. Nothing here decides anything about the game.
import type { Brindova, ControlName, LabelName, Place, PlayerTexts, Rect, Vocabulary, WindowLayout } from '../brindova-web';
import type { MediaHost } from './MediaHost';

/** Where the figure pictures lie, beside the page: 120 px and 240 px. */
export function figureUrl(code: number, density: 1 | 2): string {
  return 'figures/figure-' + String(code).padStart(2, '0') + (density === 2 ? '@2x' : '') + '.png';
}

/** A click on a control, by its name, and the element of an array of controls (Image1(code)), else 0. */
export interface ControlClick {
  control: string;
  index: number;
}

// The captions that are bare numbers, and what a screen reader calls them: the countdown and the
// clock count down (a timer, which is not read out at every tick), the score is the game's status.
const numberRoles: Partial<Record<string, 'timer' | 'status'>> = { Label3: 'timer', Label2: 'timer', trueans: 'status' };

export type VisibilityListener = (control: ControlName, shown: boolean) => void;

export class PageWindow {
  /** The window, at its own size; ScreenFit scales and centres it. */
  readonly element: HTMLElement;
  private readonly controls = new Map<string, HTMLElement>();
  private readonly figureImages: HTMLImageElement[] = [];
  private readonly answerImages: HTMLImageElement[] = [];
  private readonly focusFrame: HTMLElement;
  /** Where a new question is announced to a screen reader, politely, as its caption is set. */
  private readonly announcer: HTMLElement;
  private readonly text1: HTMLInputElement;
  private readonly layout: WindowLayout;
  private readonly words: Vocabulary;
  private readonly visibilityListeners: VisibilityListener[] = [];
  private pictureScale = 1;

  constructor(private readonly document: Document, brindova: Brindova, media: MediaHost) {
    this.layout = brindova.windowLayout();
    this.words = brindova.vocabulary();
    const texts = brindova.playerTexts();
    const start = brindova.windowStartState();
    const { width, height } = this.layout.clientArea;

    this.element = document.createElement('div');
    this.element.className = 'game-window';
    this.element.id = 'Form1';
    this.element.setAttribute('role', 'application');
    this.element.setAttribute('aria-roledescription', 'игра');
    this.element.setAttribute('aria-label', 'Brindova');
    this.element.setAttribute('aria-description', texts.window);
    this.place(this.element, { x: 0, y: 0, width, height });
    this.element.style.background = this.layout.background;

    for (const place of this.layout.places) {
      const control = this.make(place, media);
      control.id = place.name;
      control.dataset.control = place.name;
      this.place(control, place.geometry);
      this.controls.set(place.name, control);
    }
    for (const place of this.layout.places) {
      const container = place.container === 'Form1' ? this.element : this.controls.get(place.container)!;
      container.append(this.controls.get(place.name)!);
    }
    const text1 = this.controls.get('Text1');
    if (!(text1 instanceof HTMLInputElement)) throw new Error('the layout has no text box Text1');
    this.text1 = text1;

    this.layout.figureBoxes.forEach((rect, slot) => {
      const box = document.createElement('div');
      box.className = 'figure-box';
      box.id = 'figure(' + slot + ')';
      this.place(box, rect);
      const image = document.createElement('img');
      image.alt = '';
      image.draggable = false;
      image.hidden = true; // frame 0: the all-black picture
      box.append(image);
      this.figureImages.push(image);
      this.controls.set(box.id, box);
      this.element.append(box);
    });

    const frame1 = this.control('Frame1');
    this.focusFrame = document.createElement('div');
    this.focusFrame.className = 'focus-frame';
    this.focusFrame.style.borderColor = this.layout.focusFrame.color;
    frame1.append(this.focusFrame);
    this.layout.answerImages.forEach((rect, code) => {
      const image = document.createElement('img');
      image.className = 'answer-image';
      image.id = 'Image1(' + code + ')';
      this.controls.set(image.id, image);
      image.dataset.control = 'Image1';
      image.dataset.index = String(code);
      image.src = figureUrl(code, 1);
      image.srcset = figureUrl(code, 1) + ' 1x, ' + figureUrl(code, 2) + ' 2x';
      // Named by its aria-label: no alt, which as "" would also call it a mere decoration.
      image.draggable = false;
      image.tabIndex = -1;
      image.setAttribute('role', 'button');
      image.setAttribute('aria-label', texts.figureNames[code]);
      image.setAttribute('aria-description', texts.answerImageDescription);
      this.place(image, rect);
      this.answerImages.push(image);
      frame1.append(image);
    });
    this.ringImage(this.words.firstFocused);

    // Present from the start, and empty: a live region announces only what changes in it.
    this.announcer = document.createElement('div');
    this.announcer.className = 'announcer';
    this.announcer.setAttribute('role', 'status');
    this.element.append(this.announcer);

    // The stacking of the window's own controls, lowest first; within a panel, the order made.
    this.layout.stacking.forEach((name, level) => {
      if (name === 'figure') for (const image of this.figureImages) image.parentElement!.style.zIndex = String(level);
      else this.controls.get(name)!.style.zIndex = String(level);
    });

    this.describe(texts);
    // The start state every window begins in.
    for (const place of this.layout.places) this.controls.get(place.name)!.hidden = !start.shown.includes(place.name as ControlName);
    for (const label of this.words.labels) this.controls.get(label)!.textContent = start.captions[label];
    this.text1.value = start.text1;
    this.inertUnderPanel();
    this.setPictureScale(1);
  }

  // ---- What the game does to the window ----

  setVisible(control: ControlName, shown: boolean): void {
    const element = this.control(control);
    element.hidden = !shown;
    if (control === 'Frame3') this.inertUnderPanel();
    // Shown or hidden, the question label still holds the last round's question (a new round
    // shows it under the question button): nothing to announce, and the next question is news.
    if (control === 'Label1') this.announcer.textContent = '';
    for (const listener of this.visibilityListeners) listener(control, shown);
  }

  caption(label: LabelName): string {
    return this.label(label).textContent ?? '';
  }

  setCaption(label: LabelName, text: string): void {
    this.label(label).textContent = text;
    if (label === 'Label1') this.announcer.textContent = this.label('Label1').hidden ? '' : text;
  }

  setText(text: string): void {
    this.text1.value = text;
  }

  /** Figure box `figureBox` shows frame `element` of picture array `pictureArray` (1..16, figure code + 1). */
  copyPicture(figureBox: number, pictureArray: number, element: number): void {
    const frames = this.words.figureFrames;
    if (!Number.isInteger(figureBox) || figureBox < 0 || figureBox >= this.figureImages.length)
      throw new RangeError('no figure box figure(' + figureBox + ')');
    if (!Number.isInteger(pictureArray) || pictureArray < 1 || pictureArray > this.answerImages.length)
      throw new RangeError('no picture array Picture' + pictureArray);
    if (!Number.isInteger(element) || element < 0 || element >= frames)
      throw new RangeError('no element ' + element + ' in Picture' + pictureArray);
    const image = this.figureImages[figureBox];
    if (element === 0) {
      image.hidden = true;
      return;
    }
    const code = pictureArray - 1;
    if (image.dataset.code !== String(code)) {
      image.dataset.code = String(code);
      // The pictures are drawn at the box's side, and at twice that for dense screens.
      const side = this.layout.figureBoxes[figureBox].width;
      image.srcset = figureUrl(code, 1) + ' ' + side + 'w, ' + figureUrl(code, 2) + ' ' + 2 * side + 'w';
      image.src = figureUrl(code, 1);
    }
    // Frame f is the picture at f / 5 of its brightness: over the black box, its opacity.
    image.style.opacity = String(element / (frames - 1));
    image.hidden = false;
  }

  // ---- What the page's other parts need of the window ----

  onVisibilityChange(listener: VisibilityListener): void {
    this.visibilityListeners.push(listener);
  }

  control(name: string): HTMLElement {
    const element = this.controls.get(name);
    if (element === undefined) throw new RangeError('the window has no control ' + name);
    return element;
  }

  answerImage(code: number): HTMLImageElement {
    return this.answerImages[code];
  }

  /** The element a click on `control` (element `index` of an array of controls) lands on. */
  clickTarget(control: string, index: number): HTMLElement {
    const clickable = this.words.clickable.find((row) => row.control === control);
    return this.control(clickable !== undefined && clickable.elements > 0 ? control + '(' + index + ')' : control);
  }

  get resultBox(): HTMLInputElement {
    return this.text1;
  }

  /** The click a control of the window makes, if it makes one. */
  clickOf(control: Element): ControlClick | null {
    if (!(control instanceof HTMLElement)) return null;
    const name = control.dataset.control;
    const clickable = this.words.clickable.find((row) => row.control === name);
    if (name === undefined || clickable === undefined) return null;
    return { control: name, index: clickable.elements > 0 ? Number(control.dataset.index) : 0 };
  }

  /** The control that `target` lies in, that a click may be made on. */
  clickableAt(target: Element | null): Element | null {
    const control = target?.closest('[data-control]') ?? null;
    if (control === null || !this.element.contains(control)) return null;
    return this.clickOf(control) === null ? null : control;
  }

  /** Whether a click at the middle of `control` would land on it: shown, and nothing over it. */
  reachable(control: HTMLElement): boolean {
    if (control.hidden || control.closest('[hidden]') !== null) return false;
    const box = control.getBoundingClientRect();
    const hit = this.document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return hit !== null && (hit === control || control.contains(hit));
  }

  /** Puts the keyboard's white frame around answer image `code`, the one image of the grid that Tab reaches. */
  ringImage(code: number): void {
    this.answerImages.forEach((image, index) => (image.tabIndex = index === code ? 0 : -1));
    const rect = this.layout.answerImages[code];
    const { gap, thickness } = this.layout.focusFrame;
    const margin = gap + thickness;
    this.place(this.focusFrame, { x: rect.x - margin, y: rect.y - margin, width: rect.width + 2 * margin, height: rect.height + 2 * margin });
    this.focusFrame.style.borderWidth = thickness + 'px';
  }

  /** The window is shown at `scale` of its size: the figures take their pictures for it. */
  setPictureScale(scale: number): void {
    this.pictureScale = scale;
    const side = Math.ceil(this.layout.figureBoxes[0].width * scale);
    for (const image of this.figureImages) image.sizes = side + 'px';
  }

  get scale(): number {
    return this.pictureScale;
  }

  // ---- Making the controls ----

  private make(place: Place, media: MediaHost): HTMLElement {
    const document = this.document;
    let element: HTMLElement;
    switch (place.kind) {
      case 'button': {
        const button = document.createElement('button');
        button.type = 'button';
        element = button;
        break;
      }
      case 'textBox': {
        const input = document.createElement('input');
        input.type = 'text';
        input.readOnly = true;
        input.spellcheck = false;
        input.autocomplete = 'off';
        element = input;
        break;
      }
      case 'circle': {
        element = document.createElement('div');
        const disc = document.createElement('div');
        disc.className = 'disc';
        const diameter = Math.min(place.geometry.width, place.geometry.height);
        disc.style.width = disc.style.height = diameter + 'px';
        disc.style.left = (place.geometry.width - diameter) / 2 + 'px';
        disc.style.top = (place.geometry.height - diameter) / 2 + 'px';
        disc.style.background = place.fill ?? '';
        disc.style.borderColor = place.ink ?? '';
        element.append(disc);
        break;
      }
      case 'video':
        element = media.videoElement;
        break;
      default:
        element = document.createElement('div');
    }
    if (place.caption !== '') element.textContent = place.caption;
    element.classList.add('control', 'kind-' + place.kind);
    if (place.kind !== 'circle') {
      if (place.ink !== null) element.style.color = place.kind === 'rectangle' ? '' : place.ink;
      if (place.fill !== null) element.style.background = place.fill;
      if (place.kind === 'rectangle' && place.ink !== null) element.style.borderColor = place.ink;
    }
    if (place.typeface !== 'none') {
      element.style.fontSize = place.fontPixels + 'px';
      element.style.fontWeight = place.bold ? 'bold' : 'normal';
    }
    return element;
  }

  // While the intro or result panel is shown, everything under it is inert: no click, key, tap or
  // screen reader reaches the round going on beneath, and the accessibility tree holds the panel alone.
  private inertUnderPanel(): void {
    const covered = !this.control('Frame3').hidden;
    for (const child of this.element.children) if (child.id !== 'Frame3') (child as HTMLElement).inert = covered;
  }

  private describe(texts: PlayerTexts): void {
    for (const text of texts.controls) {
      const element = this.controls.get(text.control);
      if (element === undefined) continue;
      const role = numberRoles[text.control];
      if (role !== undefined) {
        // A bare number is read with what it counts as its name.
        element.setAttribute('role', role);
        element.setAttribute('aria-label', text.description);
        continue;
      }
      if (text.name !== '') element.setAttribute('aria-label', text.name);
      element.setAttribute('aria-description', text.description);
    }
    // A clickable control that is no button is read as one, and Tab reaches it as it reaches a
    // button; the panel of the answers is read as their group.
    for (const { control } of this.words.clickable) {
      const element = this.controls.get(control);
      if (element !== undefined && !(element instanceof HTMLButtonElement)) {
        element.setAttribute('role', 'button');
        element.tabIndex = 0;
      }
    }
    this.answerImages[0]?.parentElement?.setAttribute('role', 'group');
    for (const place of this.layout.places) if (place.kind === 'video') this.control(place.name).setAttribute('aria-hidden', 'true');
  }

  private label(label: LabelName): HTMLElement {
    if (!this.words.labels.includes(label)) throw new RangeError('no label ' + label);
    return this.control(label);
  }

  private place(element: HTMLElement, rect: Rect): void {
    element.style.left = rect.x + 'px';
    element.style.top = rect.y + 'px';
    element.style.width = rect.width + 'px';
    element.style.height = rect.height + 'px';
  }
}
