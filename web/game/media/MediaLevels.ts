// What the page's players share with the desktop's. The level and the intro's limits themselves
// are the desktop's numbers (layout/MediaLevels.h), which the module hands over as mediaLevels():
// the page keeps no copy of them.
export type { MediaLevels } from '../../brindova-web';

/** The linear gain of a level in hundredths of a decibel, as the desktop computes it. */
export function linearGain(hundredthsOfDecibel: number): number {
  return Math.pow(10, hundredthsOfDecibel / 2000);
}

/** The five sounds of the game, decoded once, in the order they are first needed. */
export const gameSounds = ['start.mp3', 'heart.mp3', 'correct.mp3', 'incorrect.mp3', 'timeout.mp3'] as const;

/** The sample rate of the game's sounds: a context at this rate plays them without resampling. */
export const soundSampleRate = 44100;
