// The game's page: loads the module, makes the window, waits on the start screen for the
// player's first gesture, and plays one game on the page's own clock.
import type { Brindova, LoadOptions } from '../brindova-web';
import { compileModule, moduleUrl } from './compileModule';
import { GamePage } from './GamePage';
import { createMediaHost } from './media/createMediaHost';
import { registerOfflinePlayWhenIdle } from './offline/registerOfflinePlay';
import { StartScreen } from './StartScreen';
import { StudyMode } from './study/StudyMode';
import { PageTimerHost } from './TimerBank';
import { atNextGesture, userActivated } from './UserActivation';

declare global {
  interface Window {
    loadBrindova?: (options?: LoadOptions) => Promise<Brindova>;
  }
}

/** The time of day in seconds since midnight, with its fraction, as the desktop reads it. */
function secondsSinceMidnight(): number {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
}

// Where the start came from a key the browser does not count as a gesture (Chromium: Escape), the
// sound waits for the player's next click, tap or key; the page says so until then.
function sayTheSoundWaits(): void {
  const note = document.createElement('p');
  note.className = 'sound-waits';
  note.setAttribute('role', 'status');
  note.textContent = 'Звук включится, как только вы нажмёте клавишу, кнопку мыши или коснётесь экрана.';
  document.body.append(note);
  atNextGesture(window, () => note.remove());
}

function say(message: string): void {
  const box = document.getElementById('page-message');
  if (box === null) return;
  box.textContent = message;
  box.hidden = false;
}

async function main(): Promise<void> {
  // The start screen came with the page; the script takes it over, or puts a message in its place.
  const startScreen = new StartScreen(document);
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function' || window.loadBrindova === undefined) {
    startScreen.withdraw();
    say('Этот браузер не может запустить игру: ей нужен WebAssembly. Откройте страницу в современном браузере (Chrome, Firefox, Safari или Edge).');
    return;
  }
  // The module was asked for with the page and is compiling since (moduleStart.ts); a page
  // without that script compiles it now.
  const compiled = window.brindovaModule ?? compileModule(moduleUrl);
  // At a study link the start screen is the confirmation: only the start opens a session.
  const study = StudyMode.at(window);
  void study?.confirmOn(startScreen.element);
  // The player's gesture unlocks the sound at once and starts the game as soon as the module is there.
  const media = createMediaHost();
  document.body.dataset.phase = 'start';
  performance.mark('brindova-start-screen');
  const gesture = new Promise<void>((resolve) => startScreen.whenStarted(() => {
    performance.mark('brindova-started');
    media.unlockFromGesture();
    if (!userActivated()) sayTheSoundWaits();
    resolve();
  }));
  let brindova: Brindova;
  try {
    brindova = await window.loadBrindova({ wasmModule: await compiled });
    performance.mark('brindova-module-ready');
  } catch (error) {
    startScreen.withdraw();
    say('Игру не удалось загрузить: ' + (error instanceof Error ? error.message : String(error)) + '. Обновите страницу.');
    return;
  }
  const timerHost = new PageTimerHost();
  const makePage = (seed?: string) =>
    new GamePage({ brindova, parent: document.body, media, timerHost, secondsSinceMidnight, seed, observer: study?.observer });
  // Kept for play with no network from the next visit on, whether or not this one starts a game.
  registerOfflinePlayWhenIdle();
  let page: GamePage;
  if (study === null) {
    // The static page's game is made while the player reads; behind the start screen its window is
    // inert, SKIP too: nothing reaches it before the start.
    page = makePage();
    page.window.element.inert = true;
    await gesture;
    page.window.element.inert = false;
  } else {
    // A study's game waits for its session's seed.
    await gesture;
    const session = await study.openSession(say);
    if (session === null) return;
    page = makePage(session.seedHex);
    study.follow(page);
  }
  document.body.dataset.phase = 'playing';
  page.start();
}

void main();
