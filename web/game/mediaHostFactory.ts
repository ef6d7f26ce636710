// The one place the page chooses its media host: the sounds on Web Audio and the intro on a
// <video>, each silent (with one warning) where the browser cannot play it.
import type { MediaHost } from './MediaHost';
import { createMediaHost as createPageMediaHost } from './media/createMediaHost';

export function createMediaHost(): MediaHost {
  return createPageMediaHost();
}
