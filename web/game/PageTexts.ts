// Every text the page itself shows, in one place: those the core knows (the window's captions, the
// texts for screen readers, the fault's heading) come from the module, and the study mode's are
// study/StudyTexts.ts. The start screen's, which come with the first paint, are index.html's.
export const pageTexts = {
  /** Where the browser cannot run the game at all. */
  noWebAssembly: 'Этот браузер не может запустить игру: ей нужен WebAssembly. Откройте страницу в современном браузере (Chrome, Firefox, Safari или Edge).',
  /** The module could not be loaded; `reason` says why. */
  loadFailed: (reason: string) => 'Игру не удалось загрузить: ' + reason + '. Обновите страницу.',
  /** After a start by a key that the browser counts as no gesture (Chromium: Escape). */
  soundWaits: 'Звук включится, как только вы нажмёте клавишу, кнопку мыши или коснётесь экрана.',
  /** On a phone held upright, where the window is drawn at half its size. */
  turnPhone: 'Поверните телефон горизонтально: так игра будет крупнее.',
  /** From the start to the intro's first frame: how much of what it waits for has come. */
  loading: (percent: number) => 'Загрузка… ' + percent + ' %',
  /** Over the code of the last game played on this device, shown on the start screen. */
  lastResult: (date: string, time: string) => 'Результат последней игры на этом устройстве: ' + date + ', ' + time + '.',
} as const;
