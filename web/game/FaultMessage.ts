// A fault that stops the game, told to the player as the desktop tells it: the heading and the
// fault named in Russian, over the window, which takes no further event. The same line goes to
// the console for whoever looks there.
export function showFault(document: Document, parent: HTMLElement, heading: string, fault: string): void {
  console.error('brindova: ' + heading + ' ' + fault);
  const box = document.createElement('div');
  box.className = 'fault-message';
  box.setAttribute('role', 'alertdialog');
  box.setAttribute('aria-label', 'Brindova');
  const title = document.createElement('p');
  title.className = 'fault-heading';
  title.textContent = heading;
  const text = document.createElement('p');
  text.className = 'fault-text';
  text.textContent = fault;
  box.append(title, text);
  parent.append(box);
  box.tabIndex = -1;
  box.focus({ preventScroll: true });
}
