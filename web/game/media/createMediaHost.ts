// The page's media players behind the window's MediaHost: the intro player (the module's rules name
// it) on a <video>, every other player's sounds on Web Audio. No call fails: a file that cannot be played is silent (or, for the
// video, ends at once), with one warning on the console.

import type { MediaHost, MediaRules, PlayerName } from '../MediaHost';
import { IntroVideo } from './IntroVideo';
import { WebAudioSounds } from './WebAudioSounds';

export interface MediaHostOptions {
  /** The URL of a media file by the name the game asks for ("heart.mp3", "intro.avi");
   * default: `media/` beside the page, the intro as its WebM (servedMediaFile). */
  mediaUrl?: (fileName: string) => string;
  /** Where the warnings go; default: the page's console. */
  console?: Pick<Console, 'warn'>;
  /** Makes the context the sounds play on (a test gives an OfflineAudioContext or a recording one). */
  createAudioContext?: () => BaseAudioContext;
  /** The module's rules for the players, if known already; else useRules() gives them. */
  rules?: MediaRules;
}

/** The page's host, with what the tests and the bench look at besides the window's MediaHost. */
export interface PageMediaHost extends MediaHost {
  /** The context the sounds play on, once unlocked (null before, or with no sound at all). */
  readonly audioContext: BaseAudioContext | null;
  /** Settles once each of the game's sounds is decoded or known silent (after unlockFromGesture). */
  soundsDecoded(): Promise<void>;
  /** Calls `handler` each time an intro is under way: its first frame shown, or ended, skipped or failed before. */
  whenIntroUnderWay(handler: () => void): void;
}

/** The file a page serves for a name the game asks for: the intro is served as a WebM (VP9 + Opus). */
export function servedMediaFile(fileName: string): string {
  return fileName.replace(/\.avi$/i, '.webm');
}

export function createMediaHost(options: MediaHostOptions = {}): PageMediaHost {
  const console = options.console ?? globalThis.console;
  const mediaUrl = options.mediaUrl ?? ((fileName: string) => new URL(`media/${servedMediaFile(fileName)}`, document.baseURI).href);
  const sounds = new WebAudioSounds({
    fetchBytes: async (fileName) => {
      const url = mediaUrl(fileName);
      const response = await fetch(url);
      if (!response.ok)
        throw new Error(`${url} answers ${response.status}${response.statusText ? ` ${response.statusText}` : ''}`);
      return response.arrayBuffer();
    },
    createContext: options.createAudioContext,
    console,
  });
  let rules = options.rules;
  if (rules)
    sounds.setRules(rules.levels.playerGain, rules.sounds);
  const intro = new IntroVideo({
    urlOf: mediaUrl,
    console,
    rules: () => {
      if (!rules)
        throw new Error('the media rules are not set');
      return rules;
    },
  });

  // The five sounds are fetched and decoded once the intro is under way: fetched beside its start,
  // they held its first frame back by about 75 ms on a two-core machine, and the countdown, which
  // first sounds, is seconds away. A sound asked for sooner (SKIP at once) is fetched when asked.
  intro.whenUnderWay(() => sounds.loadAll());
  // The players' operations come once the rules are there (the game starts after useRules).
  const isIntro = (player: PlayerName) => rules?.introPlayer === player;

  const host: PageMediaHost = {
    openAndPlay(player: PlayerName, fileName: string): void {
      if (isIntro(player))
        intro.openAndPlay(fileName);
      else
        sounds.play(player, fileName);
    },
    stop(player: PlayerName): void {
      if (isIntro(player))
        intro.stop();
      else
        sounds.stop(player);
    },
    setFileName(player: PlayerName, fileName: string): void {
      // Setting a name opens the file, and a player starts as soon as a file is opened.
      if (fileName !== '')
        host.openAndPlay(player, fileName);
      else if (isIntro(player))
        intro.release();
      else
        sounds.stop(player);
    },
    setRepeatCount(player: PlayerName, count: number): void {
      if (isIntro(player))
        intro.setPlayCount(count);
      else
        sounds.setPlayCount(player, count);
    },
    videoElement: intro.element,
    onEndOfStream(handler: () => void): void {
      intro.onEnd(handler);
    },
    unlockFromGesture(): void {
      sounds.unlock();
    },
    useRules(given: MediaRules): void {
      rules = given;
      sounds.setRules(given.levels.playerGain, given.sounds);
    },
    get audioContext(): BaseAudioContext | null {
      return sounds.audioContext;
    },
    soundsDecoded(): Promise<void> {
      return sounds.decoded();
    },
    whenIntroUnderWay(handler: () => void): void {
      intro.whenUnderWay(handler);
    },
  };
  return host;
}
