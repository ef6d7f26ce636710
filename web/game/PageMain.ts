// The page's main landmark (index.html's <main>). The start screen, the game's window and every
// note and panel the page shows go into it, so that a screen reader finds the whole page there and
// nothing of it outside a landmark.
export function pageMain(document: Document): HTMLElement {
  return document.querySelector('main') ?? document.body;
}
