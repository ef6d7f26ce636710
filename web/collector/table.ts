// A table of results, sortable by any column and filtered by the caller, of which only the rows in
// view (and a few either side) are in the document: a table of a million rows costs the page a
// few dozen. Used by the collector's page and by the results server's collector view; it decides
// nothing about the rows, it shows what its columns say.
import { formatCount } from './numbers';

export interface Cell {
  text: string;
  className?: string;
  /** Set as the cell's data-status (the tests and the style read it). */
  status?: string;
  /** A class name: the text is shown as a badge of that class in place of plain text. */
  badge?: string;
}

export interface Column<R> {
  title: string;
  /** What the column sorts by; null and '' go last whichever way it is sorted. */
  key: (row: R) => number | string | null;
  cell: (row: R) => Cell;
}

/** A row knows its number from 1, which is also the order it came in. */
export interface NumberedRow {
  n: number;
}

export interface TableParts {
  /** The scrolling box around the table. */
  scroll: HTMLElement;
  table: HTMLTableElement;
  /** Where "shown n of m" is written. */
  shown: HTMLElement;
}

const rowHeight = 27; // the cell's 26 px and its border
const overscan = 20;
// A line of a megabyte is shown by its beginning; the whole stays in the downloads.
const longestCellText = 300;
const longestTitle = 2000;

export class ResultTable<R extends NumberedRow> {
  private rows: readonly R[] = [];
  private view: R[] = [];
  private sort = { column: 0, descending: false };
  private keep: (row: R) => boolean = () => true;
  private rowClass: (row: R) => string = () => '';
  private renderQueued = false;
  private readonly headRow: HTMLTableRowElement;
  private readonly body: HTMLTableSectionElement;

  constructor(
    private readonly parts: TableParts,
    private readonly columns: readonly Column<R>[],
    private readonly describeCount: (shown: number, total: number) => string,
  ) {
    const head = parts.table.tHead ?? parts.table.createTHead();
    this.headRow = head.rows[0] ?? head.insertRow();
    this.body = parts.table.tBodies[0] ?? parts.table.createTBody();
    this.headRow.replaceChildren(
      ...columns.map((column, index) => {
        const th = document.createElement('th');
        th.textContent = column.title;
        th.title = 'Упорядочить по этому столбцу';
        th.onclick = () => this.sortBy(index, this.sort.column === index ? !this.sort.descending : false);
        return th;
      }),
    );
    parts.scroll.addEventListener('scroll', () => this.queueRender());
  }

  /** New rows (the array is kept, not copied: the caller may add to it and call refresh). */
  setRows(rows: readonly R[], rowClass: (row: R) => string = () => '') {
    this.rows = rows;
    this.rowClass = rowClass;
    this.refresh();
  }

  /** Which rows are shown; the others stay in the table's rows (and in the downloads). */
  setFilter(keep: (row: R) => boolean) {
    this.keep = keep;
    this.refresh();
  }

  sortBy(column: number, descending: boolean) {
    this.sort = { column, descending };
    this.refresh();
  }

  /** The rows shown, in the order shown. */
  shownRows(): readonly R[] {
    return this.view;
  }

  /** Filters and sorts again, from the top. */
  refresh({ keepScroll = false } = {}) {
    const view = this.rows.filter(this.keep);
    if (this.sort.column !== 0 || this.sort.descending) view.sort((a, b) => this.compare(a, b));
    this.view = view;
    this.headRow.querySelectorAll('th').forEach((th, index) => {
      th.setAttribute('aria-sort', index === this.sort.column ? (this.sort.descending ? 'descending' : 'ascending') : 'none');
    });
    this.parts.shown.textContent = this.describeCount(view.length, this.rows.length);
    if (!keepScroll) this.parts.scroll.scrollTop = 0;
    this.render();
  }

  private compare(a: R, b: R): number {
    const key = this.columns[this.sort.column].key;
    const x = key(a);
    const y = key(b);
    const xEmpty = x === null || x === '';
    const yEmpty = y === null || y === '';
    if (xEmpty || yEmpty) return Number(xEmpty) - Number(yEmpty) || a.n - b.n;
    const order = typeof x === 'number' && typeof y === 'number' ? x - y : x < y ? -1 : x > y ? 1 : 0;
    return (this.sort.descending ? -order : order) || a.n - b.n;
  }

  private queueRender() {
    if (this.renderQueued) return;
    this.renderQueued = true;
    requestAnimationFrame(() => {
      this.renderQueued = false;
      this.render();
    });
  }

  private render() {
    const { scroll } = this.parts;
    const total = this.view.length;
    const first = Math.min(total, Math.max(0, Math.floor(scroll.scrollTop / rowHeight) - overscan));
    const last = Math.min(total, Math.ceil((scroll.scrollTop + scroll.clientHeight) / rowHeight) + overscan);
    const shown: HTMLTableRowElement[] = [this.spacer(first * rowHeight)];
    for (let i = first; i < last; ++i) {
      const row = this.view[i];
      const tr = document.createElement('tr');
      tr.dataset.n = String(row.n);
      tr.className = this.rowClass(row);
      for (const column of this.columns) tr.append(cellOf(column.cell(row)));
      shown.push(tr);
    }
    shown.push(this.spacer(Math.max(0, total - last) * rowHeight));
    this.body.replaceChildren(...shown);
  }

  private spacer(height: number): HTMLTableRowElement {
    const tr = document.createElement('tr');
    tr.className = 'spacer';
    const td = document.createElement('td');
    td.colSpan = this.columns.length;
    td.style.height = `${height}px`;
    tr.append(td);
    return tr;
  }
}

function cellOf({ text, className, status, badge }: Cell): HTMLTableCellElement {
  const td = document.createElement('td');
  if (className) td.className = className;
  if (status) td.dataset.status = status;
  const shown = text.length > longestCellText ? `${text.slice(0, longestCellText)}…` : text;
  if (badge && text) {
    const span = document.createElement('span');
    span.className = badge;
    span.textContent = shown;
    td.append(span);
  } else {
    td.textContent = shown;
  }
  // A cell too narrow for its text shows the whole on hover.
  if (text.length > 30) td.title = text.length > longestTitle ? `${text.slice(0, longestTitle)}…` : text;
  return td;
}

/** One choice of a filter: its value, the name and count a box shows, and how the page marks the box. */
export interface FilterChoice<T> {
  value: T;
  name: string;
  count: number;
  className: string;
  /** The box's data attribute and its value, by which a test or a style finds it. */
  data: [key: string, value: string];
}

/** A box per choice with its count, unchecked for those in `hidden`, which it keeps up to date. */
export function filterBoxes<T>(container: HTMLElement, choices: readonly FilterChoice<T>[], hidden: Set<T>, changed: () => void): void {
  container.replaceChildren(
    ...choices.map(({ value, name, count, className, data: [key, mark] }) => {
      const label = document.createElement('label');
      label.className = className;
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = !hidden.has(value);
      box.dataset[key] = mark;
      box.onchange = () => {
        if (box.checked) hidden.delete(value);
        else hidden.add(value);
        changed();
      };
      label.append(box, `${name} (${formatCount(count)})`);
      return label;
    }),
  );
}

