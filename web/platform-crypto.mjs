// The hash the result coder's WebAssembly build calls: HMAC-SHA-256 from @noble/hashes, bundled
// into the module (build/bundle-crypto.cjs) as `brindovaCrypto`.
import { hmac } from '@noble/hashes/hmac';
import { sha256 } from '@noble/hashes/sha2';

export function hmacSha256(key, message) {
  return hmac(sha256, key, message);
}
