// Time to instantiate the page's module in node: from the module's bytes in memory to a coder
// that answers (compile, instantiate, the runtime's start), once in a fresh process. Prints ms.
//   node instantiate-node.cjs WEB_BUILD_DIR
const path = require('path');
const fs = require('fs');
const dir = process.argv[2];
const { loadBrindova } = require(path.join(dir, 'brindova-web.js'));
const bytes = fs.readFileSync(path.join(dir, 'brindova-web.wasm'));
const start = performance.now();
loadBrindova({ wasmBinary: bytes }).then((brindova) => {
  brindova.coder.checkKey('0'.repeat(64));
  console.log((performance.now() - start).toFixed(2));
});
