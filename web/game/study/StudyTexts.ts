// Every text the study mode shows the player, in one place. The server's own refusals (a used-up
// or unknown link) come with its message, which the page shows as it is.
export const studyTexts = {
  /** Under the start screen's text at a study link: opening the link uses nothing up; the start does. */
  confirmation: 'Это игра исследования: её результат будет отправлен исследователю. Ссылка засчитывается, когда вы начнёте игру.',
  opening: 'Открываем игру…',
  /** The session could not be opened: no network or no answer from the server. */
  unreachable: 'Не удалось связаться с сервером исследования. Проверьте подключение к сети и обновите страницу.',
  /** The server answered with a fault of its own and no message for the player. */
  serverFault: 'Сервер исследования сейчас не может начать игру. Попробуйте обновить страницу позже.',
  sending: 'Результат отправляется исследователю и проверяется сервером. Пока показан код, сделанный на этом устройстве.',
  waiting: 'Нет связи с сервером. Результат сохранён на этом устройстве и будет отправлен, когда сеть вернётся. Пока показан код, сделанный на этом устройстве.',
  verified: 'Результат отправлен и проверен. Код подписан сервером исследования.',
  refused: 'Результат отправлен, но сервер не смог его подтвердить. Сообщите исследователю показанный код.',
  lost: 'Сервер не принял результат. Сообщите исследователю показанный код.',
  /** On a later visit, the result of a game whose log was still waiting to be sent. */
  earlier: 'Прошлая игра по этой ссылке.',
  codeLabel: 'Код',
  completion: 'Вернуться к исследованию',
} as const;
