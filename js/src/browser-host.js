'use strict';
// The engine's host in a browser: the module's bytes fetched beside the page
// (or handed in), no file system of the host (characters come as files), and
// the variables files kept in the page's IndexedDB, so that a character finds
// its variables again on the next visit.

const IndexedDbStore = require('./indexeddb-store.js');

async function wasmBinary(options) {
  if (options.wasmBinary) return options.wasmBinary;
  const response = await fetch(options.wasmPath || 'kiv.wasm');
  if (!response.ok) throw new Error(`cannot fetch ${response.url}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

function prepare() {}

function modulePath() {
  throw new Error('a character is loaded by path only under Node; pass its files instead');
}

function defaultStore() {
  return typeof indexedDB === 'undefined' ? null : new IndexedDbStore();
}

module.exports = { wasmBinary, prepare, modulePath, defaultStore };
