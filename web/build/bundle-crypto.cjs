// Bundles web/platform-crypto.mjs with @noble/hashes into one script that defines `brindovaCrypto`,
// for emcc's --pre-js.   node bundle-crypto.cjs OUTPUT
const esbuild = require('esbuild');
const path = require('path');
esbuild.buildSync({
  entryPoints: [path.join(__dirname, '../platform-crypto.mjs')],
  bundle: true,
  format: 'iife',
  globalName: 'brindovaCrypto',
  minify: true,
  target: 'es2020',
  legalComments: 'inline',
  outfile: process.argv[2],
  logLevel: 'warning',
});
