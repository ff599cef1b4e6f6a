'use strict';
// The engine's host under Node: the module's bytes read from the package,
// the real file system mounted in the module's at /host, so that a character
// loaded by path keeps its variables file beside it as the native library
// does.
const fs = require('fs');
const path = require('path');

const MOUNT = '/host';

async function wasmBinary(options) {
  if (options.wasmBinary) return options.wasmBinary;
  return fs.readFileSync(options.wasmPath || path.join(__dirname, '..', 'module', 'kiv.wasm'));
}

function prepare(module) {
  module.FS.mkdir(MOUNT);
  module.FS.mount(module.NODEFS, { root: path.parse(process.cwd()).root }, MOUNT);
}

// The module's path of a host path.
function modulePath(hostPath) {
  const absolute = path.resolve(hostPath);
  return MOUNT + '/' + absolute.slice(path.parse(absolute).root.length).split(path.sep).join('/');
}

// Node keeps the variables file on disk, where the engine writes it.
function defaultStore() {
  return null;
}

module.exports = { wasmBinary, prepare, modulePath, defaultStore };
