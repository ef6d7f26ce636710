// The collector's page: codes pasted or dropped in, decoded in a worker by the same batch decoder
// as brindova-code, and shown as its table; the key file is read here and kept in memory only,
// unless the collector asks to remember it in this browser.
import { formatSize } from './formatSize';
import { verdicts, type FromWorker, type Row, type Source, type ToWorker, type Verdict } from './protocol';
// The worker's script, bundled whole into this page, so that starting it asks the network for nothing.
import workerSource from 'collector-worker-source';

declare global {
  interface Window {
    /** What the browser tests read of the page. */
    brindovaCollector?: unknown;
  }
}

const keyStorageName = 'brindova-collector-key';
const largestKeyFile = 4096;

const statusNames: Record<Verdict, string> = {
  signed: 'подписан, проверен',
  unsigned: 'без подписи',
  'unsigned-refused': 'без подписи — не принят',
  damaged: 'повреждён',
  'not-authentic': 'не подлинный',
  unverifiable: 'подписан, не проверен',
};

interface Column {
  title: string;
  value: (row: ShownRow) => number | string | null;
  numeric: boolean;
}

interface ShownRow extends Row {
  n: number; // the row's number from 1, as duplicate_of counts
  source: number;
}

const columns: Column[] = [
  { title: '№', value: (r) => r.n, numeric: true },
  { title: 'Строка', value: (r) => r.line, numeric: true },
  { title: 'Код', value: (r) => r.code, numeric: false },
  { title: 'Статус', value: (r) => verdicts.indexOf(r.status), numeric: true },
  { title: 'Очки', value: (r) => r.score, numeric: true },
  { title: 'Раунд', value: (r) => r.round, numeric: true },
  { title: 'Дата (UTC)', value: (r) => r.date_utc, numeric: false },
  { title: 'Повтор', value: (r) => r.duplicate_of, numeric: true },
  { title: 'Текст', value: (r) => r.text, numeric: false },
  { title: 'Причина', value: (r) => r.reason, numeric: false },
];

const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

const ui = {
  pasted: $<HTMLTextAreaElement>('pasted'),
  dropZone: $('drop-zone'),
  codeFiles: $<HTMLInputElement>('code-files'),
  fileList: $('file-list'),
  keyFile: $<HTMLInputElement>('key-file'),
  forgetKey: $<HTMLButtonElement>('forget-key'),
  keyStatus: $('key-status'),
  acceptUnsigned: $<HTMLInputElement>('accept-unsigned'),
  rememberKey: $<HTMLInputElement>('remember-key'),
  rememberNote: $('remember-note'),
  decode: $<HTMLButtonElement>('decode'),
  cancel: $<HTMLButtonElement>('cancel'),
  progress: $<HTMLProgressElement>('progress'),
  progressText: $('progress-text'),
  notices: $('notices'),
  results: $('results'),
  summary: $('summary'),
  filters: $('filters'),
  duplicatesOnly: $<HTMLInputElement>('duplicates-only'),
  downloadCsv: $<HTMLButtonElement>('download-csv'),
  downloadJson: $<HTMLButtonElement>('download-json'),
  scroll: $('table-scroll'),
  headRow: document.querySelector('#table thead tr') as HTMLTableRowElement,
  rows: $('rows'),
  shown: $('shown'),
};

type Phase = 'loading' | 'ready' | 'decoding' | 'done' | 'cancelled' | 'failed';

let workerReady = false;

const state = {
  phase: 'loading' as Phase,
  files: [] as File[],
  key: null as null | { text: string; name: string; remembered: boolean },
  rows: [] as ShownRow[],
  counts: [] as number[],
  view: [] as number[],
  sort: { column: 0, descending: false },
  hidden: new Set<Verdict>(),
  requestId: 0,
  sourceNames: [] as string[],
  started: 0,
  timings: { decodeMs: 0, tableMs: 0 },
  notices: [] as string[],
  decodedWithKey: false,
};

// ---- the worker

const worker = new Worker(URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' })));
const exportWaiters = new Map<number, (bytes: Uint8Array<ArrayBuffer>) => void>();
const keyWaiters = new Map<number, (fault: string) => void>();
const send = (message: ToWorker) => worker.postMessage(message);

worker.onmessage = (event: MessageEvent<FromWorker>) => {
  const message = event.data;
  if (message.type === 'ready') return;
  if (message.type === 'loadFailed') {
    notice(`Не удалось запустить расшифровщик: ${message.message}`);
    return;
  }
  if (message.type === 'keyChecked') {
    keyWaiters.get(message.id)?.(message.fault);
    keyWaiters.delete(message.id);
    return;
  }
  if (message.type === 'exported') {
    exportWaiters.get(message.id)?.(message.bytes);
    exportWaiters.delete(message.id);
    return;
  }
  if (message.id !== state.requestId) return; // an older run's last words
  switch (message.type) {
    case 'progress':
      ui.progress.value = message.total ? message.done / message.total : 1;
      ui.progressText.textContent = `Прочитано ${formatSize(message.done)} из ${formatSize(message.total)}; кодов: ${state.rows.length}`;
      break;
    case 'rows':
      for (const row of JSON.parse(message.json) as Row[])
        state.rows.push({ ...row, n: state.rows.length + 1, source: message.source });
      break;
    case 'notice':
      notice(message.message);
      break;
    case 'done':
      state.counts = message.counts;
      state.timings.decodeMs = message.decodeMs;
      showResults();
      // The table counts as shown once the frame that holds it has been painted.
      requestAnimationFrame(() =>
        setTimeout(() => {
          state.timings.tableMs = performance.now() - state.started;
          setPhase('done');
          ui.progressText.textContent = `Готово: ${plural(state.rows.length, 'код', 'кода', 'кодов')} за ${(state.timings.tableMs / 1000).toFixed(2)} с`;
        }),
      );
      break;
    case 'cancelled':
      setPhase('cancelled');
      ui.progressText.textContent = 'Отменено: таблица не составлена.';
      break;
    case 'failed':
      notice(`Расшифровка прервалась: ${message.message}`);
      setPhase('failed');
      break;
  }
};

// ---- helpers

function plural(count: number, one: string, few: string, many: string): string {
  const tens = count % 100;
  const units = count % 10;
  const word = tens >= 11 && tens <= 14 ? many : units === 1 ? one : units >= 2 && units <= 4 ? few : many;
  return `${count.toLocaleString('ru-RU')} ${word}`;
}

function notice(text: string) {
  state.notices.push(text);
  const paragraph = document.createElement('p');
  paragraph.textContent = text;
  ui.notices.append(paragraph);
}

function setPhase(phase: Phase) {
  state.phase = phase;
  const busy = phase === 'decoding';
  ui.decode.disabled = busy || !workerReady;
  ui.cancel.disabled = !busy;
  ui.progress.hidden = !busy && phase !== 'done';
  document.body.dataset.phase = phase;
}


// ---- the input

function showFiles() {
  ui.fileList.replaceChildren(
    ...state.files.map((file, index) => {
      const item = document.createElement('li');
      item.textContent = `${file.name} (${formatSize(file.size)})`;
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = '×';
      remove.title = 'Убрать файл';
      remove.onclick = () => {
        state.files.splice(index, 1);
        showFiles();
      };
      item.append(remove);
      return item;
    }),
  );
}

function addFiles(files: FileList | null) {
  if (!files) return;
  state.files.push(...Array.from(files));
  showFiles();
}

ui.codeFiles.onchange = () => {
  addFiles(ui.codeFiles.files);
  ui.codeFiles.value = '';
};
// A file dropped anywhere is taken as codes; the browser must never open it in place of the page.
for (const name of ['dragover', 'drop'] as const) window.addEventListener(name, (event) => event.preventDefault());
ui.dropZone.addEventListener('dragover', () => ui.dropZone.classList.add('over'));
ui.dropZone.addEventListener('dragleave', () => ui.dropZone.classList.remove('over'));
window.addEventListener('drop', (event) => {
  ui.dropZone.classList.remove('over');
  addFiles(event.dataTransfer?.files ?? null);
});

// ---- the key

let keyCheckId = 0;
function checkKey(text: string): Promise<string> {
  const id = ++keyCheckId;
  return new Promise((resolve) => {
    keyWaiters.set(id, resolve);
    send({ type: 'checkKey', id, keyFileText: text });
  });
}

function showKey(fault = '') {
  const key = state.key;
  ui.keyStatus.classList.toggle('ok', !!key && !fault);
  ui.keyStatus.classList.toggle('fault', !!fault);
  if (fault) ui.keyStatus.textContent = fault;
  else if (!key)
    ui.keyStatus.textContent = 'Ключ не выбран: подписи не проверяются, подписанные коды показываются как «подписан, не проверен», коды без подписи принимаются.';
  else
    ui.keyStatus.textContent = key.remembered
      ? `Ключ «${key.name}» взят из памяти этого браузера. Коды без подписи не принимаются, если не отмечено ниже.`
      : `Ключ «${key.name}» прочитан и хранится только в памяти этой вкладки. Коды без подписи не принимаются, если не отмечено ниже.`;
  ui.acceptUnsigned.disabled = !key;
  if (!key) ui.acceptUnsigned.checked = false;
  ui.rememberKey.disabled = !key;
  ui.rememberKey.checked = !!key?.remembered;
  ui.forgetKey.hidden = !key;
  ui.rememberNote.hidden = !key?.remembered;
  ui.rememberNote.textContent = `Ключ хранится в localStorage этого браузера для ${location.protocol === 'file:' ? 'страниц, открытых с диска' : location.origin}, под именем «${keyStorageName}», пока вы не нажмёте «Забыть ключ». Его может прочесть всякий, кто пользуется этим браузером под вашим именем.`;
  if (state.rows.length && state.decodedWithKey !== !!key) ui.progressText.textContent = 'Ключ изменился: расшифруйте коды заново.';
}

ui.keyFile.onchange = async () => {
  const file = ui.keyFile.files?.[0];
  ui.keyFile.value = '';
  if (!file) return;
  if (file.size > largestKeyFile) {
    state.key = null;
    showKey(`«${file.name}» — не файл ключа: он больше ${largestKeyFile} байт, а файл ключа — это 64 шестнадцатеричные цифры.`);
    return;
  }
  const text = await file.text();
  // Chosen before the decoder is ready, the key waits for it; after it failed, it cannot be checked.
  await started;
  if (!workerReady) {
    state.key = null;
    showKey(`«${file.name}» не проверен: расшифровщик не запустился. Обновите страницу.`);
    return;
  }
  const fault = await checkKey(text);
  if (fault) {
    state.key = null;
    showKey(`«${file.name}» — не файл ключа: ${fault}. Нужны 64 шестнадцатеричные цифры, как их пишет brindova-code new-key.`);
    return;
  }
  state.key = { text, name: file.name, remembered: false };
  forgetStoredKey();
  showKey();
};

function forgetStoredKey() {
  try {
    localStorage.removeItem(keyStorageName);
  } catch {
    // storage refused: nothing was kept
  }
}

ui.rememberKey.onchange = () => {
  if (!state.key) return;
  if (ui.rememberKey.checked) {
    try {
      localStorage.setItem(keyStorageName, JSON.stringify({ name: state.key.name, text: state.key.text }));
      state.key.remembered = true;
    } catch {
      showKey('Этот браузер не дал сохранить ключ; он остаётся только в памяти вкладки.');
      return;
    }
  } else {
    forgetStoredKey();
    state.key.remembered = false;
  }
  showKey();
};

ui.forgetKey.onclick = () => {
  forgetStoredKey();
  state.key = null;
  showKey();
};

/** The key remembered under keyStorageName, or null for a value that is none (damaged, or left by something else). */
function storedKeyOf(stored: string): { name: string; text: string } | null {
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const { name, text } = value as Record<string, unknown>;
  return typeof name === 'string' && typeof text === 'string' ? { name, text } : null;
}

async function restoreKey() {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(keyStorageName);
  } catch {
    return;
  }
  if (!stored) return;
  const key = storedKeyOf(stored);
  // A remembered value that is no key is forgotten, and the collector told, rather than left to
  // stop the page from starting.
  if (key === null || (await checkKey(key.text))) {
    forgetStoredKey();
    notice(`Ключ, сохранённый в этом браузере, повреждён и забыт. Выберите файл ключа снова.`);
    return;
  }
  state.key = { ...key, remembered: true };
  showKey();
}

// ---- decoding

ui.decode.onclick = () => {
  const sources: Source[] = [];
  if (ui.pasted.value.trim()) sources.push({ name: 'вставленный текст', text: ui.pasted.value });
  for (const file of state.files) sources.push({ name: file.name, file });
  if (!sources.length) {
    ui.progressText.textContent = 'Нечего расшифровывать: вставьте текст или выберите файлы.';
    return;
  }
  state.requestId += 1;
  state.rows = [];
  state.counts = [];
  state.notices = [];
  state.sourceNames = sources.map((source) => source.name);
  state.decodedWithKey = !!state.key;
  ui.notices.replaceChildren();
  ui.results.hidden = true;
  ui.progress.value = 0;
  ui.progressText.textContent = 'Расшифровка…';
  state.started = performance.now();
  setPhase('decoding');
  send({
    type: 'decode',
    id: state.requestId,
    keyFileText: state.key?.text ?? '',
    acceptUnsigned: ui.acceptUnsigned.checked,
    sources,
  });
};

ui.cancel.onclick = () => send({ type: 'cancel', id: state.requestId });

// ---- the table

function summaryText(): string {
  const total = state.rows.length;
  if (!total) return 'Кодов не найдено.';
  const parts = verdicts.map((verdict, index) => `${statusNames[verdict]} — ${state.counts[index] ?? 0}`);
  return `${plural(total, 'код', 'кода', 'кодов')}: ${parts.join('; ')}. Повторов: ${state.counts[verdicts.length] ?? 0}.`;
}

function showResults() {
  ui.results.hidden = false;
  ui.results.classList.toggle('several-files', state.sourceNames.length > 1);
  ui.summary.textContent = summaryText();
  ui.filters.replaceChildren(
    ...verdicts.map((verdict, index) => {
      const label = document.createElement('label');
      label.className = `s-${verdict}`;
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = !state.hidden.has(verdict);
      box.dataset.status = verdict;
      box.onchange = () => {
        if (box.checked) state.hidden.delete(verdict);
        else state.hidden.add(verdict);
        updateView();
      };
      label.append(box, `${statusNames[verdict]} (${state.counts[index] ?? 0})`);
      return label;
    }),
  );
  updateView();
}

function compare(a: ShownRow, b: ShownRow): number {
  const column = columns[state.sort.column];
  const x = column.value(a);
  const y = column.value(b);
  // Empty cells go last whichever way the column is sorted.
  if (x === null || x === '' || y === null || y === '') {
    const empty = (x === null || x === '' ? 1 : 0) - (y === null || y === '' ? 1 : 0);
    if (empty) return empty;
    return a.n - b.n;
  }
  const order = column.numeric ? (x as number) - (y as number) : (x as string) < (y as string) ? -1 : x > y ? 1 : 0;
  return (state.sort.descending ? -order : order) || a.n - b.n;
}

function updateView() {
  const duplicatesOnly = ui.duplicatesOnly.checked;
  const view: ShownRow[] = state.rows.filter(
    (row) => !state.hidden.has(row.status) && (!duplicatesOnly || row.duplicate_of !== null),
  );
  if (state.sort.column !== 0 || state.sort.descending) view.sort(compare);
  state.view = view.map((row) => row.n - 1);
  ui.headRow.querySelectorAll('th').forEach((th, index) => {
    th.setAttribute('aria-sort', index === state.sort.column ? (state.sort.descending ? 'descending' : 'ascending') : 'none');
  });
  ui.shown.textContent =
    view.length === state.rows.length
      ? `Показаны все строки: ${view.length.toLocaleString('ru-RU')}.`
      : `Показано ${view.length.toLocaleString('ru-RU')} из ${state.rows.length.toLocaleString('ru-RU')}.`;
  ui.scroll.scrollTop = 0;
  renderRows();
}

const rowHeight = 27; // the cell's 26 px and its border
const overscan = 20;

function cell(text: string, className = ''): HTMLTableCellElement {
  const td = document.createElement('td');
  if (className) td.className = className;
  // A line of a megabyte is shown by its beginning; the whole stays in the downloads.
  td.textContent = text.length > 300 ? `${text.slice(0, 300)}…` : text;
  if (text.length > 30) td.title = text.length > 2000 ? `${text.slice(0, 2000)}…` : text;
  return td;
}

function renderRows() {
  const total = state.view.length;
  const first = Math.max(0, Math.floor(ui.scroll.scrollTop / rowHeight) - overscan);
  const last = Math.min(total, Math.ceil((ui.scroll.scrollTop + ui.scroll.clientHeight) / rowHeight) + overscan);
  const spacer = (height: number) => {
    const tr = document.createElement('tr');
    tr.className = 'spacer';
    const td = document.createElement('td');
    td.colSpan = columns.length;
    td.style.height = `${height}px`;
    tr.append(td);
    return tr;
  };
  const shown: HTMLTableRowElement[] = [spacer(first * rowHeight)];
  for (let i = first; i < last; ++i) {
    const row = state.rows[state.view[i]];
    const tr = document.createElement('tr');
    tr.dataset.n = String(row.n);
    if (row.duplicate_of !== null) tr.className = 'duplicate';
    const status = cell(statusNames[row.status], `status s-${row.status}`);
    status.dataset.status = row.status;
    const duplicate = document.createElement('td');
    if (row.duplicate_of !== null) {
      const badge = document.createElement('span');
      badge.className = 'dup';
      badge.textContent = `повтор №${row.duplicate_of}`;
      duplicate.append(badge);
    }
    const line = state.sourceNames.length > 1 ? `${row.line} · ${state.sourceNames[row.source]}` : String(row.line);
    tr.append(
      cell(String(row.n), 'num'),
      cell(line, 'line'),
      cell(row.code, 'code'),
      status,
      cell(row.score === null ? '' : String(row.score), 'num'),
      cell(row.round === null ? '' : String(row.round), 'num'),
      cell(row.date_utc ?? ''),
      duplicate,
      cell(row.text),
      cell(row.reason),
    );
    shown.push(tr);
  }
  shown.push(spacer((total - last) * rowHeight));
  ui.rows.replaceChildren(...shown);
}

let renderQueued = false;
ui.scroll.addEventListener('scroll', () => {
  if (renderQueued) return;
  renderQueued = true;
  requestAnimationFrame(() => {
    renderQueued = false;
    renderRows();
  });
});
ui.duplicatesOnly.onchange = updateView;

ui.headRow.replaceChildren(
  ...columns.map((column, index) => {
    const th = document.createElement('th');
    th.textContent = column.title;
    th.title = 'Упорядочить по этому столбцу';
    th.onclick = () => {
      state.sort = { column: index, descending: state.sort.column === index ? !state.sort.descending : false };
      updateView();
    };
    return th;
  }),
);

// ---- downloads: the table as brindova-code writes it, whatever the filter shows

let exportId = 0;
function exportBytes(format: 'csv' | 'json'): Promise<Uint8Array<ArrayBuffer>> {
  const id = ++exportId;
  return new Promise((resolve) => {
    exportWaiters.set(id, resolve);
    send({ type: 'export', id, format });
  });
}

// The download as text, its byte-order mark kept (for the page's tests).
async function exportText(format: 'csv' | 'json'): Promise<string> {
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(await exportBytes(format));
}

async function download(format: 'csv' | 'json') {
  // The row writer's bytes as they are: the CSV's byte-order mark is what tells a spreadsheet it is UTF-8.
  const bytes = await exportBytes(format);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: format === 'csv' ? 'text/csv;charset=utf-8' : 'application/json' }));
  link.download = `brindova-results.${format}`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}
ui.downloadCsv.onclick = () => void download('csv');
ui.downloadJson.onclick = () => void download('json');

// ---- start

setPhase('loading');
showKey();
const started = new Promise<void>((resolve) => {
  const watch = (event: MessageEvent<FromWorker>) => {
    if (event.data.type === 'ready' || event.data.type === 'loadFailed') {
      worker.removeEventListener('message', watch);
      workerReady = event.data.type === 'ready';
      resolve();
    }
  };
  worker.addEventListener('message', watch);
});
started.then(restoreKey).then(() => {
  setPhase(workerReady ? 'ready' : 'failed');
  document.body.dataset.ready = 'yes';
});

// What the browser tests read: the page's state, and the tables as the downloads hold them.
window.brindovaCollector = {
  state: () => ({
    phase: state.phase,
    rows: state.rows.length,
    shown: state.view.length,
    counts: state.counts,
    timings: state.timings,
    notices: state.notices,
    summary: ui.summary.textContent,
    keyLoaded: !!state.key,
  }),
  rows: () => state.rows,
  exportText,
};
