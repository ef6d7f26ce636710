// Whether the player's input of the moment counts as a gesture for the browser (its "user
// activation", which lets a page start its sound). Not every key does: Chromium does not count
// Escape, so the start screen, which any key leaves, may be left without one.

interface ActivationState {
  isActive: boolean;
}

/** True inside input that the browser counts as a gesture (and where it cannot tell). */
export function userActivated(): boolean {
  const activation = (globalThis.navigator as { userActivation?: ActivationState } | undefined)?.userActivation;
  return activation === undefined || activation.isActive;
}

// The events whose handlers a browser runs with the player's activation, if they give one.
const gestureEvents = ['keydown', 'mousedown', 'pointerdown', 'pointerup', 'touchend', 'click'] as const;

/** Calls `then` once, inside the next input that counts as a gesture. */
export function atNextGesture(target: EventTarget, then: () => void): void {
  const onInput = () => {
    if (!userActivated())
      return;
    for (const name of gestureEvents)
      target.removeEventListener(name, onInput, true);
    then();
  };
  for (const name of gestureEvents)
    target.addEventListener(name, onInput, true);
}
