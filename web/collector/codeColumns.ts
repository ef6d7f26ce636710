// The columns of a decoded code, as brindova-code decode writes them and in its order, shown in
// Russian: the collector's page shows them alone, the results server's view puts its own after them.
import { formatCount, plural } from './numbers';
import { verdicts, type Row, type Verdict } from './protocol';
import { reasonInRussian } from './reasons';
import { filterBoxes, type Column, type NumberedRow } from './table';

export const statusNames: Record<Verdict, string> = {
  signed: 'подписан, проверен',
  unsigned: 'без подписи',
  'unsigned-refused': 'без подписи — не принят',
  damaged: 'повреждён',
  'not-authentic': 'не подлинный',
  unverifiable: 'подписан, не проверен',
};

/** A number as a cell shows it; an empty cell for none. */
export const countText = (value: number | null) => (value === null ? '' : formatCount(value));

/** A code's cells: a decoder's row, or a server's row, which has none but its line when no code was made. */
export interface CodeCells extends Omit<Row, 'status'> {
  status: Verdict | null;
}

/** The code's columns; `lineText` writes the «Строка» cell. */
export function codeColumns<R extends CodeCells & NumberedRow>(lineText: (row: R) => string = (row) => String(row.line)): Column<R>[] {
  return [
    { title: '№', key: (r) => r.n, cell: (r) => ({ text: String(r.n), className: 'num' }) },
    { title: 'Строка', key: (r) => r.line, cell: (r) => ({ text: lineText(r), className: 'line' }) },
    { title: 'Код', key: (r) => r.code, cell: (r) => ({ text: r.code, className: 'code' }) },
    {
      title: 'Статус',
      key: (r) => (r.status === null ? null : verdicts.indexOf(r.status)),
      cell: (r) =>
        r.status === null ? { text: '', className: 'status' } : { text: statusNames[r.status], className: `status s-${r.status}`, status: r.status },
    },
    { title: 'Очки', key: (r) => r.score, cell: (r) => ({ text: r.score === null ? '' : String(r.score), className: 'num' }) },
    { title: 'Раунд', key: (r) => r.round, cell: (r) => ({ text: r.round === null ? '' : String(r.round), className: 'num' }) },
    { title: 'Дата (UTC)', key: (r) => r.date_utc, cell: (r) => ({ text: r.date_utc ?? '' }) },
    {
      title: 'Повтор',
      key: (r) => r.duplicate_of,
      cell: (r) => ({ text: r.duplicate_of === null ? '' : `повтор №${r.duplicate_of}`, badge: 'dup' }),
    },
    { title: 'Текст', key: (r) => r.text, cell: (r) => ({ text: r.text, className: 'text' }) },
    { title: 'Причина', key: (r) => r.reason, cell: (r) => ({ text: reasonInRussian(r.reason), className: 'reason' }) },
  ];
}

/** The row's class: a duplicate is marked. */
export const codeRowClass = (row: CodeCells) => (row.duplicate_of === null ? '' : 'duplicate');

/** «Показаны все строки: n.» or «Показано n из m.» */
export function describeShown(shown: number, total: number): string {
  return shown === total ? `Показаны все строки: ${formatCount(shown)}.` : `Показано ${formatCount(shown)} из ${formatCount(total)}.`;
}

/** The status filter: a box per verdict with its count, unchecked for those in `hidden`, which it keeps up to date. */
export function statusFilter(container: HTMLElement, counts: readonly number[], hidden: Set<Verdict>, changed: () => void) {
  const choices = verdicts.map((verdict, index) => ({
    value: verdict, name: statusNames[verdict], count: counts[index] ?? 0, className: `s-${verdict}`, data: ['status', verdict] as [string, string],
  }));
  filterBoxes(container, choices, hidden, changed);
}

/** «n кодов: подписан, проверен — a; …. Повторов: d.» from the decoder's counts (its verdicts in order, then duplicates). */
export function countsSummary(total: number, counts: readonly number[]): string {
  if (!total) return 'Кодов не найдено.';
  const parts = verdicts.map((verdict, index) => `${statusNames[verdict]} — ${formatCount(counts[index] ?? 0)}`);
  return `${plural(total, 'код', 'кода', 'кодов')}: ${parts.join('; ')}. Повторов: ${formatCount(counts[verdicts.length] ?? 0)}.`;
}
