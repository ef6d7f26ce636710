// The results server's collector view of one study (/collector/study): the study's rows, read from
// its JSON download as it streams in, shown by the collector's page's own table (sorted by any
// column, filtered by status, by the server's verdict and to duplicates), of which only the rows in
// view are in the document, however many the study holds. The server renders the page and its
// first rows; this script, served by the server itself, replaces that table with the whole one.
import { codeColumns, codeRowClass, countText, describeShown, statusFilter, type CodeCells } from './codeColumns';
import { formatCount } from './numbers';
import { verdicts, type Verdict } from './protocol';
import { filterBoxes, ResultTable, type Column, type NumberedRow } from './table';

interface StudyRow extends CodeCells, NumberedRow {
  link: number;
  pid: string;
  PROLIFIC_PID: string;
  session: string;
  received_utc: string;
  received_player: string;
  verdict: string;
  refusal: string;
  flags: string;
}

const serverVerdicts: Record<string, string> = { verified: 'проверен', refused: 'отклонён' };

const serverColumns: Column<StudyRow>[] = [
  { title: 'Ссылка', key: (r) => r.link, cell: (r) => ({ text: countText(r.link), className: 'num' }) },
  { title: 'pid', key: (r) => r.pid, cell: (r) => ({ text: r.pid }) },
  { title: 'PROLIFIC_PID', key: (r) => r.PROLIFIC_PID, cell: (r) => ({ text: r.PROLIFIC_PID }) },
  { title: 'Сеанс', key: (r) => r.session, cell: (r) => ({ text: r.session, className: 'code' }) },
  { title: 'Получен (UTC)', key: (r) => r.received_utc, cell: (r) => ({ text: r.received_utc }) },
  { title: 'Время игрока', key: (r) => r.received_player, cell: (r) => ({ text: r.received_player }) },
  {
    title: 'Вердикт',
    key: (r) => r.verdict,
    cell: (r) => ({ text: serverVerdicts[r.verdict] ?? r.verdict, className: `verdict v-${r.verdict}`, status: r.verdict }),
  },
  { title: 'Отказ', key: (r) => r.refusal, cell: (r) => ({ text: r.refusal }) },
  { title: 'Отметки', key: (r) => r.flags, cell: (r) => ({ text: r.flags }) },
];

// ---- one line of the download, checked: a shape the view does not expect is a fault, not a row

const text = (value: unknown) => (typeof value === 'string' ? value : value === null ? '' : undefined);
const count = (value: unknown) => (typeof value === 'number' && Number.isInteger(value) ? value : value === null ? null : undefined);

function studyRowOf(value: unknown, n: number): StudyRow {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new Error('a row is no object');
  const v = value as Record<string, unknown>;
  const status = v.status === null ? null : verdicts.find((verdict) => verdict === v.status);
  const flags = Array.isArray(v.flags) && v.flags.every((flag) => typeof flag === 'string') ? v.flags.join(' ') : undefined;
  const row = {
    n,
    line: count(v.line),
    code: text(v.code),
    status,
    score: count(v.score),
    round: count(v.round),
    date_utc: v.date_utc === null ? null : text(v.date_utc),
    duplicate_of: count(v.duplicate_of),
    text: text(v.text),
    reason: text(v.reason),
    link: count(v.link),
    pid: text(v.pid),
    PROLIFIC_PID: text(v.PROLIFIC_PID),
    session: text(v.session),
    received_utc: text(v.received_utc),
    received_player: text(v.received_player),
    verdict: text(v.verdict),
    refusal: text(v.refusal),
    flags,
  };
  for (const [name, field] of Object.entries(row))
    if (field === undefined || (field === null && (name === 'line' || name === 'link')))
      throw new Error(`row ${n}: "${name}" is not what the download writes`);
  return row as StudyRow;
}

/** The rows of the study's JSON download, one a line, handed on in batches as they arrive. */
async function readRows(url: string, batch: (rows: StudyRow[]) => void) {
  const response = await fetch(url, { credentials: 'same-origin', cache: 'no-store' });
  if (!response.ok || !response.body) throw new Error(`the server answered ${response.status}`);
  const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
  let rest = '';
  let n = 0;
  for (;;) {
    const { done, value } = await reader.read();
    const lines = (rest + (value ?? '')).split('\n');
    rest = done ? '' : (lines.pop() ?? '');
    const rows: StudyRow[] = [];
    for (const line of lines) {
      // "[", then a row a line, each but the last with its comma, then "]".
      const row = line.trim().replace(/,$/, '');
      if (row === '' || row === '[' || row === ']') continue;
      rows.push(studyRowOf(JSON.parse(row), ++n));
    }
    if (rows.length) batch(rows);
    if (done) return;
  }
}

// ---- the page

function part<T extends HTMLElement>(id: string, type: new () => T): T {
  const found = document.getElementById(id);
  if (!(found instanceof type)) throw new Error(`the page has no ${type.name} #${id}`);
  return found;
}

const scroll = part('table-scroll', HTMLElement);
const source = scroll.dataset.rows;
if (!source) throw new Error('the page names no rows to show');
const filters = part('filters', HTMLElement);
const verdictFilters = part('verdict-filters', HTMLElement);
const duplicatesOnly = part('duplicates-only', HTMLInputElement);
const loading = part('loading', HTMLElement);

const rows: StudyRow[] = [];
const hidden = new Set<Verdict>();
const hiddenVerdicts = new Set<string>();
const table = new ResultTable<StudyRow>(
  { scroll, table: part('table', HTMLTableElement), shown: part('shown', HTMLElement) },
  [...codeColumns<StudyRow>(), ...serverColumns],
  describeShown,
);
table.setFilter(
  (row) =>
    (row.status === null || !hidden.has(row.status)) &&
    !hiddenVerdicts.has(row.verdict) &&
    (!duplicatesOnly.checked || row.duplicate_of !== null),
);
duplicatesOnly.onchange = () => table.refresh();

function showFilters() {
  const counts = verdicts.map((verdict) => rows.filter((row) => row.status === verdict).length);
  statusFilter(filters, counts, hidden, () => table.refresh());
  const choices = Object.entries(serverVerdicts).map(([verdict, name]) => ({
    value: verdict, name, count: rows.filter((row) => row.verdict === verdict).length, className: `v-${verdict}`, data: ['verdict', verdict] as [string, string],
  }));
  filterBoxes(verdictFilters, choices, hiddenVerdicts, () => table.refresh());
}

// The server's first rows stay until the whole table is read, so that a slow download never
// leaves the collector with nothing to read.
const firstRows = document.getElementById('first-rows');
let shownOnce = false;
let lastShown = 0;
readRows(source, (batch) => {
  rows.push(...batch);
  loading.textContent = `Загружено строк: ${formatCount(rows.length)}…`;
  // While it streams, the table grows a few times a second, never row by row.
  if (!shownOnce || performance.now() - lastShown > 500) {
    if (!shownOnce) {
      firstRows?.remove();
      scroll.hidden = false;
      table.setRows(rows, codeRowClass);
      shownOnce = true;
    } else table.refresh({ keepScroll: true });
    lastShown = performance.now();
  }
}).then(
  () => {
    if (!shownOnce) {
      firstRows?.remove();
      scroll.hidden = false;
      table.setRows(rows, codeRowClass);
    } else table.refresh({ keepScroll: true });
    showFilters();
    loading.textContent = '';
    document.body.dataset.rows = 'read';
  },
  (fault: unknown) => {
    loading.textContent = `Таблицу не удалось загрузить целиком (${String(fault)}); загрузки ниже её содержат.`;
    document.body.dataset.rows = 'failed';
  },
);
