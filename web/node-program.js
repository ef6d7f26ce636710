// Linked into every program of the WebAssembly build (emcc --pre-js): run as `node NAME.js`, the
// program reads NAME.wasm from beside itself (node's fetch cannot load a file path), and a
// module that is missing or damaged ends it with one line on standard error and status 3, as a
// fault of the native program does, instead of a stack trace.
if (typeof process === 'object' && typeof require === 'function' && require.main === module && !Module['wasmBinary']) {
  (function () {
    var name = require('path').basename(__filename, '.js');
    var wasmPath = __filename.replace(/\.js$/, '.wasm');
    var fail = function (what) {
      process.stderr.write(name + ': cannot run its WebAssembly module ' + wasmPath + ': ' + what + '\n');
      process.exit(3);
    };
    try {
      Module['wasmBinary'] = require('fs').readFileSync(wasmPath);
    } catch (error) {
      fail(error.code === 'ENOENT' ? 'the file is missing' : error.message);
    }
    Module['onAbort'] = function (what) {
      fail(String(what && what.message ? what.message : what).split('\n')[0]);
    };
  })();
}
