// What every script the pages run is bundled as, in one place: one file each, with no comments
// kept, for the browsers the pages are tested in (Chromium, Firefox ESR and WebKit, the engine of
// Safari) and no older.
export const browserScript = {
  bundle: true,
  format: 'iife',
  target: ['chrome110', 'firefox115', 'safari16'],
  legalComments: 'none',
  logLevel: 'warning',
};
