// The hash the result coder's WebAssembly build calls: HMAC-SHA-256 from @noble/hashes, bundled
// into the module (build/bundle-crypto.cjs) as `brindovaCrypto`.
import { hmac } from '@noble/hashes/hmac';
import { sha256 } from '@noble/hashes/sha2';

// A collection is decoded under two keys: the collector's, for signed codes, and the public one
// of the codes without a signature, the two mixed as a class's codes come. The hash keyed with
// each (its inner and outer pads hashed) is kept for the next code under it, which then costs two
// blocks of the hash fewer: the two most recent keys are kept, and one is wiped with its state as
// soon as a third takes its place. Each code's hash is worked out in one object the keyed state is
// copied into, not in a new one: 100,000 codes made and threw away half a million objects and
// their views, and collecting the worker's garbage cost as much as the hash itself.
const kept = []; // { key, keyed }, the most recent first
let working;

function sameKey(kept, key) {
  if (kept.length !== key.length) return false;
  let difference = 0;
  for (let i = 0; i < key.length; ++i) difference |= kept[i] ^ key[i];
  return difference === 0;
}

function keyedWith(key) {
  const at = kept.findIndex((entry) => sameKey(entry.key, key));
  if (at === 0) return kept[0].keyed;
  if (at > 0) {
    kept.unshift(...kept.splice(at, 1));
    return kept[0].keyed;
  }
  if (kept.length === 2) {
    const gone = kept.pop();
    gone.key.fill(0);
    gone.keyed.destroy();
  }
  kept.unshift({ key: key.slice(), keyed: hmac.create(sha256, key) });
  return kept[0].keyed;
}

// HMAC-SHA-256 of `message` under `key`, written into `digest` (32 bytes). The three may be views
// into the module's memory: the key is copied only when it is new, and nothing is left behind.
export function hmacSha256Into(key, message, digest) {
  // The copy starts where the keyed state stands; the digest destroys (wipes) it again.
  working = keyedWith(key)._cloneInto(working);
  working.update(message).digestInto(digest);
}
