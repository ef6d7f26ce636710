// The game's page as a player plays it, for the measurements: the shipped page's parts on the
// page's real clock and the silent players, a player who presses «Вопрос» and answers 300 ms
// after each becomes possible, and, in the same page and run, a bare chain of 30 ms setTimeout
// calls as the anchor. Every tick's lateness (from the moment it fell due to the moment it was
// handed to the game) and every chain link's lateness is kept for page-bench.mjs to read.
import type { Brindova, LoadOptions, TimerName } from '../../web/brindova-web';
import { GamePage } from '../../web/game/GamePage';
import { SilentMediaHost } from '../../web/game/SilentMediaHost';
import { PageTimerHost } from '../../web/game/TimerBank';

declare global {
  interface Window {
    loadBrindova?: (options?: LoadOptions) => Promise<Brindova>;
    brindovaBench?: {
      revealLateness: number[];
      chainLateness: number[];
      shown: Set<string>;
      startedAt: number;
      start(): void;
    };
  }
}

async function main(): Promise<void> {
  const brindova = await window.loadBrindova!({ wasmUrl: 'brindova-web.wasm' });
  const revealLateness: number[] = [];
  const chainLateness: number[] = [];
  const shown = new Set<string>(brindova.windowStartState().shown);
  let page: GamePage;
  const later = (act: () => void) => setTimeout(act, 300);
  const answer = () => {
    if (shown.has('Frame1') && !shown.has('Frame3')) {
      page.deliver('image1Click', 0);
      later(answer);
    }
  };
  page = new GamePage({
    brindova,
    parent: document.body,
    media: new SilentMediaHost(document),
    timerHost: new PageTimerHost(),
    secondsSinceMidnight: () => (Date.now() / 1000) % 86400,
    observer: {
      tick: (timer: TimerName, lateness: number) => {
        if (timer.startsWith('Timer1(')) revealLateness.push(lateness);
      },
      operation: (name, args) => {
        if (name !== 'setVisible') return;
        const [control, visible] = args as [string, boolean];
        if (visible) shown.add(control);
        else shown.delete(control);
        if (visible && control === 'Command1') later(() => page.deliver('command1Click', 0));
        if (visible && control === 'Frame1') later(answer);
      },
    },
  });
  const bench = {
    revealLateness,
    chainLateness,
    shown,
    startedAt: 0,
    start() {
      bench.startedAt = performance.now();
      page.start();
      // The anchor: each link due 30 ms after the last one ran, as a chained timer is.
      let due = performance.now() + 30;
      const link = () => {
        const now = performance.now();
        chainLateness.push(now - due);
        if (shown.has('Text1')) return;
        due = now + 30;
        setTimeout(link, 30);
      };
      setTimeout(link, 30);
    },
  };
  window.brindovaBench = bench;
  document.body.dataset.ready = 'yes';
}

void main();
