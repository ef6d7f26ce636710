// The hash the result coder's WebAssembly build calls: HMAC-SHA-256 from @noble/hashes, bundled
// into the module (build/bundle-crypto.cjs) as `brindovaCrypto`.
import { hmac } from '@noble/hashes/hmac';
import { sha256 } from '@noble/hashes/sha2';

// A collection is decoded under one key: the hash keyed with it (its inner and outer pads hashed)
// is kept for the next code, which then costs two blocks of the hash fewer. One key is kept, and
// wiped with its state as soon as another comes.
let keptKey = null;
let keyed = null;

function sameKey(key) {
  if (keptKey === null || keptKey.length !== key.length) return false;
  let difference = 0;
  for (let i = 0; i < key.length; ++i) difference |= keptKey[i] ^ key[i];
  return difference === 0;
}

export function hmacSha256(key, message) {
  if (!sameKey(key)) {
    if (keptKey !== null) keptKey.fill(0);
    if (keyed !== null) keyed.destroy();
    keyed = hmac.create(sha256, key);
    keptKey = key.slice();
  }
  return keyed.clone().update(message).digest();
}
