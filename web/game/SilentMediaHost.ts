// The media host that plays nothing: the sounds are silent, the video element stays empty, and
// the intro ends as soon as it is opened, in a turn of its own (never inside the handler that
// opened it), as the desktop game's intro ends when its video is missing. The page bench runs the
// game on it, to time the start without the intro.
import type { MediaHost, MediaRules, PlayerName } from './MediaHost';

export class SilentMediaHost implements MediaHost {
  readonly videoElement: HTMLElement;
  private endHandlers: (() => void)[] = [];
  private introOpen = false;
  private introPlayer: PlayerName | null = null;

  constructor(document: Document) {
    this.videoElement = document.createElement('video');
    this.videoElement.setAttribute('aria-hidden', 'true');
  }

  openAndPlay(player: PlayerName, _fileName: string): void {
    if (player !== this.introPlayer) return;
    this.introOpen = true;
    setTimeout(() => {
      // Stopped meanwhile, or ended already: an intro ends once.
      if (!this.introOpen) return;
      this.introOpen = false;
      for (const handler of this.endHandlers) handler();
    }, 0);
  }

  stop(player: PlayerName): void {
    if (player === this.introPlayer) this.introOpen = false;
  }

  setFileName(player: PlayerName, _fileName: string): void {
    if (player === this.introPlayer) this.introOpen = false;
  }

  setRepeatCount(_player: PlayerName, _count: number): void {}

  onEndOfStream(handler: () => void): void {
    this.endHandlers.push(handler);
  }

  unlockFromGesture(): void {}

  useRules(rules: MediaRules): void {
    this.introPlayer = rules.introPlayer;
  }
}
