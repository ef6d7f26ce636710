// What the page's window needs of its three media players, as the desktop window's MediaHost is:
// the player operations the game asks for, the element the intro video plays in, and word when the
// intro has ended (played to its end, skipped past, missing, damaged or stalled: the intro always
// ends). The Web Audio players and the intro video implement it; the window only forwards to it.

import type { Brindova, IntroWatchdog, MediaLevels, PlayerName } from '../brindova-web';

export type { PlayerName };

/** What the players take from the module before the game's first play: nothing of it is the page's own. */
export interface MediaRules {
  /** The players' level (and its linear gain) and the intro's limits (mediaLevels()). */
  levels: MediaLevels;
  /** The files the sound players play, decoded once, ahead (vocabulary().sounds). */
  sounds: readonly string[];
  /** The intro's watchdog, with the desktop's rules (newIntroWatchdog()). */
  newIntroWatchdog(): IntroWatchdog;
  /** The player that shows the intro: the window's video control (windowLayout()); every other one plays sounds. */
  introPlayer: PlayerName;
}

/** The players' rules as the module gives them. */
export function mediaRulesOf(brindova: Brindova): MediaRules {
  const words = brindova.vocabulary();
  const video = brindova.windowLayout().places.find((place) => place.kind === 'video');
  const introPlayer = words.players.find((player) => player === video?.name);
  if (introPlayer === undefined) throw new Error('the window has no video player');
  return { levels: brindova.mediaLevels(), sounds: words.sounds, newIntroWatchdog: () => brindova.newIntroWatchdog(), introPlayer };
}

export interface MediaHost {
  /** Opens `fileName` (a name such as "heart.mp3" or "intro.avi") on `player` and plays it from its start. */
  openAndPlay(player: PlayerName, fileName: string): void;
  stop(player: PlayerName): void;
  setFileName(player: PlayerName, fileName: string): void;
  /** 0 repeats without end. */
  setRepeatCount(player: PlayerName, count: number): void;
  /** The element that shows MediaPlayer1's video; the window places and stacks it. */
  readonly videoElement: HTMLElement;
  /** Called once each time MediaPlayer1's intro has ended, or cannot be played at all. */
  onEndOfStream(handler: () => void): void;
  /** Called inside the player's first click, tap or key (the start screen's): browsers let a page
   * sound only from a gesture on. The sounds are decoded once the intro is under way. */
  unlockFromGesture(): void;
  /** The module's rules for the players, before the first play; a host given none plays no sound, and its intro ends at once. */
  useRules(rules: MediaRules): void;
}
