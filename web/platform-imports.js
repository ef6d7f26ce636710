// The JavaScript half of the result coder's platform seam (resultcoder/src/PlatformWeb.cpp),
// linked with emcc --js-library. Both are called synchronously and return 0 on success; a fault
// is returned as 1, and the C++ side throws its own error with a message.
mergeInto(LibraryManager.library, {
  brindova_hmac_sha256: function (key, keyLength, message, messageLength, digest) {
    // Views into the module's memory, copied from nothing: the hash reads and writes in place.
    try {
      brindovaCrypto.hmacSha256Into(HEAPU8.subarray(key, key + keyLength), HEAPU8.subarray(message, message + messageLength),
        HEAPU8.subarray(digest, digest + 32));
      return 0;
    } catch (error) {
      return 1;
    }
  },
  brindova_random_bytes: function (bytes, length) {
    try {
      // getRandomValues fills at most 65536 bytes a call.
      for (var done = 0; done < length; done += 65536)
        globalThis.crypto.getRandomValues(HEAPU8.subarray(bytes + done, bytes + Math.min(length, done + 65536)));
      return 0;
    } catch (error) {
      return 1;
    }
  },
});
