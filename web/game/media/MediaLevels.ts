// The levels and limits the page's players share with the desktop's: the desktop's are in
// media/Volume.h and media/IntroVideoPlayer.h, and a test reads those headers and checks that these
// are the same numbers.

/** Every player plays at -600 hundredths of a decibel, -6 dB, about half the amplitude. */
export const playerVolumeCentibels = -600;

export function linearGain(hundredthsOfDecibel: number): number {
  return Math.pow(10, hundredthsOfDecibel / 2000);
}

/** An intro that shows no new frame for this long has stalled, and ends. */
export const introStallLimitMs = 4000;
/** An intro still playing this long past its own length ends. */
export const introOverrunLimitMs = 5000;

/** The five sounds of the game, decoded once, in the order they are first needed. */
export const gameSounds = ['start.mp3', 'heart.mp3', 'correct.mp3', 'incorrect.mp3', 'timeout.mp3'] as const;

/** The sample rate of the game's sounds: a context at this rate plays them without resampling. */
export const soundSampleRate = 44100;
