// The collector's page: codes pasted or dropped in, decoded in a worker by the same batch decoder
// as brindova-code, and shown as its table; the key file is read here and kept in memory only,
// unless the collector asks to remember it in this browser. This file joins the parts and shows
// the page's state: input.ts (the codes' input), state.ts (what the page holds), decoder.ts (the
// worker's protocol), keyStore.ts (the remembered key), table.ts and codeColumns.ts (the table).
import { codeColumns, codeRowClass, countsSummary, describeShown, statusFilter } from './codeColumns';
import { Decoder, type RunMessage } from './decoder';
import { formatSize } from './formatSize';
import { CodeInput } from './input';
import { forgetStoredKey, keyStorageName, readStoredKey, storeKey } from './keyStore';
import { plural } from './numbers';
import type { Row } from './protocol';
import { keyFaultInRussian, reasonInRussian } from './reasons';
import { CollectorState, type Phase, type ShownRow } from './state';
import { ResultTable } from './table';

declare global {
  interface Window {
    /** What the browser tests read of the page. */
    brindovaCollector?: unknown;
  }
}

const largestKeyFile = 4096;

function element<T extends HTMLElement>(id: string, type: new () => T): T {
  const found = document.getElementById(id);
  if (!(found instanceof type)) throw new Error(`the page has no ${type.name} #${id}`);
  return found;
}

const ui = {
  keyFile: element('key-file', HTMLInputElement),
  forgetKey: element('forget-key', HTMLButtonElement),
  keyStatus: element('key-status', HTMLElement),
  acceptUnsigned: element('accept-unsigned', HTMLInputElement),
  rememberKey: element('remember-key', HTMLInputElement),
  rememberNote: element('remember-note', HTMLElement),
  decode: element('decode', HTMLButtonElement),
  cancel: element('cancel', HTMLButtonElement),
  progress: element('progress', HTMLProgressElement),
  progressText: element('progress-text', HTMLElement),
  notices: element('notices', HTMLElement),
  results: element('results', HTMLElement),
  summary: element('summary', HTMLElement),
  filters: element('filters', HTMLElement),
  duplicatesOnly: element('duplicates-only', HTMLInputElement),
  downloadCsv: element('download-csv', HTMLButtonElement),
  downloadJson: element('download-json', HTMLButtonElement),
};

const state = new CollectorState();
const input = new CodeInput({
  pasted: element('pasted', HTMLTextAreaElement),
  dropZone: element('drop-zone', HTMLElement),
  codeFiles: element('code-files', HTMLInputElement),
  fileList: element('file-list', HTMLElement),
});
const table = new ResultTable<ShownRow>(
  { scroll: element('table-scroll', HTMLElement), table: element('table', HTMLTableElement), shown: element('shown', HTMLElement) },
  // With several sources, a row's line is told with its source's name.
  codeColumns((row) => (state.sourceNames.length > 1 ? `${row.line} · ${state.sourceNames[row.source]}` : String(row.line))),
  describeShown,
);
const decoder = new Decoder(onRun, (message) => notice(`Не удалось запустить расшифровщик: ${message}`));

// ---- the state shown

function notice(text: string) {
  state.notices.push(text);
  const paragraph = document.createElement('p');
  paragraph.textContent = text;
  ui.notices.append(paragraph);
}

function setPhase(phase: Phase) {
  state.phase = phase;
  const busy = phase === 'decoding';
  ui.decode.disabled = busy || !decoder.ready;
  ui.cancel.disabled = !busy;
  ui.progress.hidden = !busy && phase !== 'done';
  document.body.dataset.phase = phase;
}

function onRun(message: RunMessage) {
  if (message.id !== state.requestId) return; // an older run's last words
  switch (message.type) {
    case 'progress':
      ui.progress.value = message.total ? message.done / message.total : 1;
      ui.progressText.textContent = `Прочитано ${formatSize(message.done)} из ${formatSize(message.total)}; ${plural(state.rows.length, 'код', 'кода', 'кодов')}`;
      break;
    case 'rows':
      state.addRows(JSON.parse(message.json) as Row[], message.source);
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
}

// ---- the key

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

const keyFileHelp = 'Нужны 64 шестнадцатеричные цифры, как их пишет brindova-code new-key.';

ui.keyFile.onchange = async () => {
  const file = ui.keyFile.files?.[0];
  ui.keyFile.value = '';
  if (!file) return;
  if (file.size > largestKeyFile) {
    state.key = null;
    showKey(`«${file.name}» — не файл ключа: он больше ${largestKeyFile} байт. ${keyFileHelp}`);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  // Chosen before the decoder is ready, the key waits for it; after it failed, it cannot be checked.
  await decoder.started;
  if (!decoder.ready) {
    state.key = null;
    showKey(`«${file.name}» не проверен: расшифровщик не запустился. Обновите страницу.`);
    return;
  }
  const fault = await decoder.checkKey(bytes);
  if (fault) {
    state.key = null;
    showKey(`«${file.name}» — не файл ключа: ${keyFaultInRussian(fault)}. ${keyFileHelp}`);
    return;
  }
  state.key = { bytes, name: file.name, remembered: false };
  forgetStoredKey();
  showKey();
};

ui.rememberKey.onchange = () => {
  if (!state.key) return;
  if (ui.rememberKey.checked) {
    // A key file is text (hex digits, blanks, perhaps a byte-order mark, which is kept as U+FEFF).
    const text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(state.key.bytes);
    if (!storeKey({ name: state.key.name, text })) {
      showKey('Этот браузер не дал сохранить ключ; он остаётся только в памяти вкладки.');
      return;
    }
    state.key.remembered = true;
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

async function restoreKey() {
  const stored = readStoredKey();
  if (stored === null) return;
  const bytes = stored === 'damaged' ? null : new TextEncoder().encode(stored.text);
  // A remembered value that is no key is forgotten, and the collector told, rather than left to
  // stop the page from starting.
  if (stored === 'damaged' || !bytes || (await decoder.checkKey(bytes))) {
    forgetStoredKey();
    notice('Ключ, сохранённый в этом браузере, повреждён и забыт. Выберите файл ключа снова.');
    return;
  }
  state.key = { bytes, name: stored.name, remembered: true };
  showKey();
}

// ---- decoding

ui.decode.onclick = () => {
  const sources = input.sources();
  if (!sources.length) {
    ui.progressText.textContent = 'Нечего расшифровывать: вставьте текст или выберите файлы.';
    return;
  }
  const id = state.newRun(
    sources.map((source) => source.name),
    performance.now(),
  );
  ui.notices.replaceChildren();
  ui.results.hidden = true;
  ui.progress.value = 0;
  ui.progressText.textContent = 'Расшифровка…';
  setPhase('decoding');
  decoder.decode({ id, keyFile: state.key?.bytes ?? new Uint8Array(), acceptUnsigned: ui.acceptUnsigned.checked, sources });
};

ui.cancel.onclick = () => decoder.cancel(state.requestId);

// ---- the table

function keepRow(row: ShownRow): boolean {
  return !state.hidden.has(row.status) && (!ui.duplicatesOnly.checked || row.duplicate_of !== null);
}

function showResults() {
  ui.results.hidden = false;
  ui.results.classList.toggle('several-files', state.sourceNames.length > 1);
  ui.summary.textContent = countsSummary(state.rows.length, state.counts);
  statusFilter(ui.filters, state.counts, state.hidden, () => table.refresh());
  table.setFilter(keepRow);
  table.setRows(state.rows, codeRowClass);
}
ui.duplicatesOnly.onchange = () => table.refresh();

// ---- downloads: the table as brindova-code writes it, whatever the filter shows

// The download as text, its byte-order mark kept (for the page's tests).
async function exportText(format: 'csv' | 'json'): Promise<string> {
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(await decoder.exportBytes(format));
}

async function download(format: 'csv' | 'json') {
  // The row writer's bytes as they are: the CSV's byte-order mark is what tells a spreadsheet it is UTF-8.
  const bytes = await decoder.exportBytes(format);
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
void decoder.started.then(restoreKey).then(() => {
  setPhase(decoder.ready ? 'ready' : 'failed');
  document.body.dataset.ready = 'yes';
});

// What the browser tests read: the page's state, and the tables as the downloads hold them.
window.brindovaCollector = {
  state: () => ({
    phase: state.phase,
    rows: state.rows.length,
    shown: table.shownRows().length,
    counts: state.counts,
    timings: state.timings,
    notices: state.notices,
    summary: ui.summary.textContent,
    keyLoaded: !!state.key,
  }),
  rows: () => state.rows,
  exportText,
  reasonShown: reasonInRussian,
};
