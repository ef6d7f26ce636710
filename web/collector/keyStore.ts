// The key the collector asked this browser to remember: in localStorage under one name, as JSON
// with the key file's name and text. Anything else found there is no key (damaged, or left by
// something else) and is reported as such, never trusted.

export const keyStorageName = 'brindova-collector-key';

export interface StoredKey {
  name: string;
  text: string;
}

/** The remembered key; null when none is kept; 'damaged' when what is kept is no key. */
export function readStoredKey(): StoredKey | null | 'damaged' {
  let stored: string | null;
  try {
    stored = localStorage.getItem(keyStorageName);
  } catch {
    return null; // storage refused: nothing can have been kept
  }
  if (!stored) return null;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return 'damaged';
  }
  if (typeof value !== 'object' || value === null) return 'damaged';
  const { name, text } = value as Record<string, unknown>;
  return typeof name === 'string' && typeof text === 'string' ? { name, text } : 'damaged';
}

/** Keeps the key; false when the browser refuses. */
export function storeKey(key: StoredKey): boolean {
  try {
    localStorage.setItem(keyStorageName, JSON.stringify({ name: key.name, text: key.text }));
    return true;
  } catch {
    return false;
  }
}

export function forgetStoredKey() {
  try {
    localStorage.removeItem(keyStorageName);
  } catch {
    // storage refused: nothing was kept
  }
}
