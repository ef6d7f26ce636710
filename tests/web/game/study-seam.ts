// The game's page at a study link with a test seam: the page's own start screen, study mode and
// game (window, keys, taps, the binding's log), on a virtual clock that the test moves on and with
// silent players, so that a 90-second game plays in a few seconds. It is the game's index.html
// with this script in place of the page's, served by the results server at /play/<token>.
import type { Brindova, LoadOptions } from '../../../web/brindova-web';
import { GamePage } from '../../../web/game/GamePage';
import { SilentMediaHost } from '../../../web/game/SilentMediaHost';
import { StartScreen } from '../../../web/game/StartScreen';
import { StudyMode } from '../../../web/game/study/StudyMode';
import { VirtualTimerHost } from './SetClockTimerHost';
import { pageMain } from '../../../web/game/PageMain';

export interface StudySeam {
  page: GamePage;
  clock: VirtualTimerHost;
  /** The controls the game has asked to be shown. */
  shown: Set<string>;
  /** The text the game put in its result box: the page's own code. */
  gameText: string;
  advance(milliseconds: number): void;
}

declare global {
  interface Window {
    loadBrindova?: (options?: LoadOptions) => Promise<Brindova>;
    brindovaStudySeam?: StudySeam;
  }
}

function say(message: string): void {
  const box = document.getElementById('page-message')!;
  box.textContent = message;
  box.hidden = false;
}

async function main(): Promise<void> {
  const startScreen = new StartScreen(document);
  const study = StudyMode.at(window);
  if (study === null) throw new Error('the study seam is opened at a study link');
  const confirmed = study.confirmOn(startScreen.element);
  const gesture = new Promise<void>((resolve) => startScreen.whenStarted(resolve));
  const brindova = await window.loadBrindova!({ wasmUrl: 'brindova-web.wasm' });
  await confirmed;
  document.body.dataset.ready = 'yes';
  await gesture;
  const session = await study.openSession(say);
  if (session === null) {
    document.body.dataset.phase = 'refused';
    return;
  }
  const clock = new VirtualTimerHost();
  const seam = { clock, gameText: '', advance: (ms: number) => clock.advance(ms) } as StudySeam;
  const shown = new Set(brindova.windowStartState().shown as string[]);
  seam.shown = shown;
  const studyObserver = study.observer;
  const page = new GamePage({
    brindova,
    parent: pageMain(document),
    media: new SilentMediaHost(document),
    timerHost: clock,
    // The time of day runs with the page's clock, as a real one does.
    secondsSinceMidnight: () => (36000 + clock.now() / 1000) % 86400,
    seed: session.seedHex,
    observer: {
      operation: (name, args) => {
        studyObserver.operation?.(name, args);
        if (name === 'setText') seam.gameText = String(args[0]);
        if (name === 'setVisible') {
          if (args[1]) shown.add(String(args[0]));
          else shown.delete(String(args[0]));
        }
      },
    },
  });
  study.follow(page);
  seam.page = page;
  window.brindovaStudySeam = seam;
  document.body.dataset.phase = 'playing';
  page.start();
}

void main();
