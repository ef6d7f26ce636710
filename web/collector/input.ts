// The codes' input: the text pasted, and the files chosen or dropped anywhere on the page.
import { formatSize } from './formatSize';
import type { Source } from './protocol';

export interface InputParts {
  pasted: HTMLTextAreaElement;
  dropZone: HTMLElement;
  codeFiles: HTMLInputElement;
  fileList: HTMLElement;
}

export class CodeInput {
  private readonly files: File[] = [];

  constructor(private readonly parts: InputParts) {
    parts.codeFiles.onchange = () => {
      this.add(parts.codeFiles.files);
      parts.codeFiles.value = '';
    };
    // A file dropped anywhere is taken as codes; the browser must never open it in place of the page.
    for (const name of ['dragover', 'drop'] as const) window.addEventListener(name, (event) => event.preventDefault());
    parts.dropZone.addEventListener('dragover', () => parts.dropZone.classList.add('over'));
    parts.dropZone.addEventListener('dragleave', () => parts.dropZone.classList.remove('over'));
    window.addEventListener('drop', (event) => {
      parts.dropZone.classList.remove('over');
      this.add(event.dataTransfer?.files ?? null);
    });
  }

  /** What to decode, the pasted text first, in the order the collector gave it. */
  sources(): Source[] {
    const sources: Source[] = [];
    if (this.parts.pasted.value.trim()) sources.push({ name: 'вставленный текст', text: this.parts.pasted.value });
    for (const file of this.files) sources.push({ name: file.name, file });
    return sources;
  }

  private add(files: FileList | null) {
    if (!files) return;
    this.files.push(...Array.from(files));
    this.show();
  }

  private show() {
    this.parts.fileList.replaceChildren(
      ...this.files.map((file, index) => {
        const item = document.createElement('li');
        item.textContent = `${file.name} (${formatSize(file.size)})`;
        const remove = document.createElement('button');
        remove.type = 'button';
        remove.textContent = '×';
        remove.title = 'Убрать файл';
        remove.onclick = () => {
          this.files.splice(index, 1);
          this.show();
        };
        item.append(remove);
        return item;
      }),
    );
  }
}
