// The one place the page chooses its media host.
import type { MediaHost } from './MediaHost';
import { SilentMediaHost } from './SilentMediaHost';

export function createMediaHost(document: Document): MediaHost {
  return new SilentMediaHost(document);
}
