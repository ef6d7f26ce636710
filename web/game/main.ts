// The game's page: loads the module, makes the window, waits on the start screen for the
// player's first gesture, and plays one game on the page's own clock.
import type { Brindova, LoadOptions } from '../brindova-web';
import { compileModule, moduleUrl } from './compileModule';
import { GamePage } from './GamePage';
import { LastResultStore, showLastResult } from './LastResult';
import { LoadingNote } from './LoadingNote';
import { createMediaHost } from './media/createMediaHost';
import { registerOfflinePlayWhenIdle } from './offline/registerOfflinePlay';
import { pageTexts } from './PageTexts';
import { askToTurnWhenUpright, playFullScreenOnPhone } from './PhoneScreen';
import { StartScreen } from './StartScreen';
import { StudyMode } from './study/StudyMode';
import { PageTimerHost } from './TimerBank';
import { atNextGesture, userActivated } from './UserActivation';
import { pageMain } from './PageMain';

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
  note.textContent = pageTexts.soundWaits;
  pageMain(document).append(note);
  atNextGesture(window, () => note.remove());
}

// The loading note, from the start to the intro's first frame; a message takes its place.
let loading: LoadingNote | null = null;

function say(message: string): void {
  loading?.remove();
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
    say(pageTexts.noWebAssembly);
    return;
  }
  // The module was asked for with the page and is compiling since (moduleStart.ts); a page
  // without that script compiles it now.
  const compiled = window.brindovaModule ?? compileModule(moduleUrl);
  // At a study link the start screen is the confirmation: only the start opens a session.
  const study = StudyMode.at(window);
  void study?.confirmOn(startScreen.element);
  // The last game's code, on the static page; a study shows its own earlier game.
  const lastResults = LastResultStore.of(window);
  const lastResult = study === null ? showLastResult(document, lastResults.read()) : null;
  askToTurnWhenUpright(document);
  // The player's gesture unlocks the sound at once and starts the game as soon as the module is there.
  const media = createMediaHost();
  loading = new LoadingNote(document, media);
  document.body.dataset.phase = 'start';
  performance.mark('brindova-start-screen');
  const gesture = new Promise<void>((resolve) => startScreen.whenStarted(() => {
    performance.mark('brindova-started');
    media.unlockFromGesture();
    if (!userActivated()) sayTheSoundWaits();
    // After the sound's unlock and the look at the gesture: asking for the screen uses the gesture up.
    playFullScreenOnPhone(window);
    lastResult?.clear();
    // A study's start opens its session first, and says so meanwhile.
    if (study === null) loading?.show(document.body);
    resolve();
  }));
  let brindova: Brindova;
  try {
    brindova = await window.loadBrindova({ wasmModule: await compiled });
    performance.mark('brindova-module-ready');
  } catch (error) {
    startScreen.withdraw();
    say(pageTexts.loadFailed(error instanceof Error ? error.message : String(error)));
    return;
  }
  loading?.moduleLoaded();
  const timerHost = new PageTimerHost();
  const makePage = (seed?: string) =>
    new GamePage({ brindova, parent: pageMain(document), media, timerHost, secondsSinceMidnight, seed, observer: study?.observer });
  const keepResult = (page: GamePage) => lastResults.keepFrom(page.window);
  // Kept for play with no network from the next visit on, whether or not this one starts a game.
  registerOfflinePlayWhenIdle();
  let page: GamePage;
  if (study === null) {
    // The static page's game is made while the player reads; behind the start screen its window is
    // inert, SKIP too: nothing reaches it before the start.
    page = makePage();
    keepResult(page);
    page.window.element.inert = true;
    await gesture;
    page.window.element.inert = false;
  } else {
    // A study's game waits for its session's seed.
    await gesture;
    const session = await study.openSession(say);
    if (session === null) return;
    page = makePage(session.seedHex);
    keepResult(page);
    study.follow(page);
    loading?.show(document.body);
  }
  document.body.dataset.phase = 'playing';
  page.start();
}

void main();
