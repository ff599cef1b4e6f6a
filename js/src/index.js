'use strict';
// kiv for JavaScript hosts: the engine's WebAssembly module behind an API of
// strings and exceptions. Every call goes through the engine's six exports
// with code page 932 blocks made and read by the engine's own tables, so the
// answers are the native library's, byte for byte.
const host = require('./node-host.js');
const {
  withCell, unitsCall, inboundBlock, outboundText, encodeCp932, putUnits, takeUnits,
} = require('./text.js');
const IndexedDbStore = require('./indexeddb-store.js');
const createKivModule = require('../module/kiv.js');

const ALL_DATA = 255;

// A failure of the engine, with its reason.
class KivError extends Error {
  constructor(message) {
    super(message);
    this.name = 'KivError';
  }
}

// Removes brace-enclosed tag remnants from an expanded answer, as the
// demonstration host does.
function stripRemnants(text) {
  let out = '';
  let depth = 0;
  for (const c of text) {
    if (c === '{') depth++;
    else if (c === '}') depth = Math.max(0, depth - 1);
    else if (depth === 0) out += c;
  }
  return out;
}

function toBytes(content) {
  if (typeof content === 'string') return new TextEncoder().encode(content);
  if (content instanceof ArrayBuffer) return new Uint8Array(content);
  if (ArrayBuffer.isView(content)) {
    return new Uint8Array(content.buffer, content.byteOffset, content.byteLength);
  }
  throw new TypeError('a file is a Uint8Array, an ArrayBuffer or a string');
}

function entriesOf(files) {
  return files instanceof Map ? [...files.entries()] : Object.entries(files);
}

class Engine {
  constructor(module, store) {
    this.module = module;
    this.store = store;
    this.folders = 0;
  }

  // Instantiates the module. Options: wasmBinary (the module's bytes),
  // wasmPath (where to read or fetch them), store (where the browser keeps
  // variables files; null for none).
  static async create(options = {}) {
    const wasmBinary = await host.wasmBinary(options);
    const module = await createKivModule({ wasmBinary, print() {}, printErr() {} });
    host.prepare(module);
    const store = options.store !== undefined ? options.store : host.defaultStore();
    return new Engine(module, store);
  }

  // Loads a character from a path (Node) or from its files: an object or a
  // Map of relative file names ("shiori.chr", "data/talk1.txt") to bytes.
  // Options: characterFile (the name of the character file among the files;
  // the first *.chr by name otherwise), storageKey (the key of its variables
  // file in the store; the character file's name otherwise).
  async loadCharacter(source, options = {}) {
    let path;
    let folder = null;
    let storageKey = null;
    if (typeof source === 'string') {
      path = host.modulePath(source);
    } else {
      const name = options.characterFile || this.characterFileName(source);
      folder = this.writeFiles(source);
      path = `${folder}/${name}`;
      storageKey = options.storageKey || name;
      await this.restoreVariables(path, storageKey);
    }
    const id = this.callLoad(path);
    if (id === 0) {
      const reason = this.loadFailure(path);
      if (folder) this.removeFolder(folder);
      throw new KivError(reason);
    }
    return new Character(this, id, path, folder, this.store ? storageKey : null);
  }

  // What "kiv check" reports for a character (a path or its files): a list
  // of { file, line, severity: 'error' | 'warning' | 'info', message }.
  check(source, options = {}) {
    let path;
    let folder = null;
    if (typeof source === 'string') {
      path = host.modulePath(source);
    } else {
      folder = this.writeFiles(source);
      path = `${folder}/${options.characterFile || this.characterFileName(source)}`;
    }
    let found;
    try {
      found = unitsCall(this.module, this.module._kiv_wasm_check, path) || '';
    } finally {
      if (folder) this.removeFolder(folder);
      this.applyClock();
    }
    return found
      .split('\x1e')
      .filter(Boolean)
      .map((record) => {
        const [file, line, severity, message] = record.split('\x1f');
        return { file, line: Number(line), severity, message };
      });
  }

  // Fixes the engine's clock for reproducible conversations, as
  // "kiv chat --now --seed" do: now is the local date and time
  // ("yyyy/mm/dd hh:nn[:ss]" or a date-time value, days since 1899-12-30),
  // timeOfDayMs the UTC time of day that seeds the random draws. Either may
  // be left out; fixClock(null) gives the host's clock back.
  fixClock(clock) {
    let now = clock?.now;
    if (typeof now === 'string') now = this.parseNow(now);
    this.clock = { now, ms: clock?.timeOfDayMs };
    this.applyClock();
  }

  // The checker's session gives the clock back to the host when it ends, so
  // the clock fixed here is fixed again after every check.
  applyClock() {
    const { now, ms } = this.clock ?? {};
    this.module._kiv_wasm_fix_clock(now === undefined ? 0 : 1, now ?? 0, ms === undefined ? 0 : 1, ms ?? 0);
  }

  parseNow(text) {
    const module = this.module;
    const units = putUnits(module, text);
    const value = module._malloc(8);
    try {
      if (!module._kiv_wasm_parse_now(units, text.length, value)) {
        throw new KivError(`"${text}" is no date and time (yyyy/mm/dd hh:nn[:ss])`);
      }
      return module.HEAPF64[value >> 3];
    } finally {
      module._free(units);
      module._free(value);
    }
  }

  // The code page 932 bytes of a text, as the engine converts it.
  encode(text) {
    return encodeCp932(this.module, text);
  }

  // The text of code page 932 bytes, as the engine reads a file.
  decode(bytes) {
    const module = this.module;
    const data = toBytes(bytes);
    const block = module._malloc(data.length + 1);
    try {
      module.HEAPU8.set(data, block);
      return withCell(module, (cell) => takeUnits(module,
        module._kiv_wasm_from_cp932(block, data.length, cell), cell));
    } finally {
      module._free(block);
    }
  }

  // Each loading of files gets a folder of its own in the module's memory.
  writeFiles(files) {
    const FS = this.module.FS;
    const folder = `/characters/${++this.folders}`;
    FS.mkdirTree(folder);
    for (const [name, content] of entriesOf(files)) {
      const relative = name.replace(/\\/g, '/').replace(/^\/+/, '');
      const slash = relative.lastIndexOf('/');
      if (slash > 0) FS.mkdirTree(`${folder}/${relative.slice(0, slash)}`);
      FS.writeFile(`${folder}/${relative}`, toBytes(content));
    }
    return folder;
  }

  removeFolder(folder) {
    const FS = this.module.FS;
    for (const name of FS.readdir(folder)) {
      if (name === '.' || name === '..') continue;
      const full = `${folder}/${name}`;
      if (FS.isDir(FS.stat(full).mode)) this.removeFolder(full);
      else FS.unlink(full);
    }
    FS.rmdir(folder);
  }

  characterFileName(files) {
    const names = entriesOf(files)
      .map(([name]) => name)
      .filter((name) => /^[^/\\]+\.chr$/i.test(name))
      .sort();
    if (names.length === 0) throw new KivError('no character file (*.chr) among the files');
    return names[0];
  }

  variablesPath(path) {
    return unitsCall(this.module, this.module._kiv_wasm_variables_path, path);
  }

  async restoreVariables(path, key) {
    if (!this.store) return;
    const bytes = await this.store.get(key);
    const target = this.variablesPath(path);
    if (bytes && target) this.module.FS.writeFile(target, bytes);
  }

  callLoad(path) {
    return withCell(this.module, (cell) => {
      const block = inboundBlock(this.module, path, cell);
      return this.module._LoadCharacter(block, cell);
    });
  }

  loadFailure(path) {
    return unitsCall(this.module, this.module._kiv_wasm_load_failure, path);
  }
}

class Character {
  constructor(engine, id, path, folder, storageKey) {
    this.engine = engine;
    this.id = id;
    this.path = path;
    this.folder = folder;
    this.storageKey = storageKey;
    this.lastTurn = null;
    this.unloaded = false;
  }

  get module() {
    return this.engine.module;
  }

  // Think: the answer to text from the data sets in flags (255, all, by
  // default), its tags not yet expanded; '' when no data set answered.
  think(text, flags = ALL_DATA) {
    this.module._kiv_wasm_observe(this.id);
    let raw = null;
    try {
      raw = this.transform((block, cell) => this.module._Think(this.id, block, cell, flags), text);
      return raw;
    } finally {
      this.lastTurn = { said: text, raw, flags };
    }
  }

  // ExpandTags: text with its TessalScript tags expanded.
  expand(text) {
    return this.transform((block, cell) => this.module._ExpandTags(this.id, block, cell), text);
  }

  // GetProperty: "user.nickname", "characterfile.name", "allowexecute", ...
  property(key) {
    return this.transform((block, cell) => this.module._GetProperty(this.id, block, cell), key, () =>
      this.released() ? this.gone() : `no property "${key}"`);
  }

  // SetProperty: returns "key,value" as the engine echoes it.
  setProperty(key, value) {
    return this.transform(
      (block, cell) => this.module._SetProperty(this.id, block, cell),
      `${key},${value}`,
      () => (this.released() ? this.gone() : `property "${key}" does not take "${value}"`));
  }

  // The lines that explain the latest think ("kiv chat --trace"): the entry
  // that answered, and the variables it and the expansions since changed.
  trace() {
    if (!this.lastTurn) return [];
    const { said, raw, flags } = this.lastTurn;
    const module = this.module;
    const saidUnits = putUnits(module, said);
    const rawUnits = putUnits(module, raw ?? '');
    let lines;
    try {
      lines = withCell(module, (cell) => takeUnits(module, module._kiv_wasm_explain(this.id, flags,
        saidUnits, said.length, rawUnits, (raw ?? '').length, raw === null ? 1 : 0, cell), cell));
    } finally {
      module._free(saidUnits);
      module._free(rawUnits);
    }
    if (lines === null) throw new KivError(this.gone());
    return lines.split('\n').filter(Boolean);
  }

  // Every variable back to its initial value (empty, 0, false), but those
  // given in start by name: { MEMO50: 'ゆう', COUNT51: '3', FLAG60: 'True' }.
  resetVariables(start = {}) {
    const list = Object.entries(start).map(([name, value]) => `${name}\x1f${value}\x1e`).join('');
    const why = unitsCall(this.module, (units, length, cell) =>
      this.module._kiv_wasm_set_variables(this.id, units, length, cell), list);
    if (why !== null) throw new KivError(why === '' ? this.gone() : why);
  }

  // The variables file as releasing the character would write it now (it is
  // written); null when the character keeps none. In the browser the bytes
  // are also kept in the store for the next load.
  async variablesFile() {
    const module = this.module;
    const path = withCell(module, (cell) =>
      takeUnits(module, module._kiv_wasm_save_variables(this.id, cell), cell));
    if (path === null) {
      if (this.released()) throw new KivError(this.gone());
      return null;
    }
    const bytes = this.module.FS.readFile(path);
    if (this.storageKey) await this.engine.store.put(this.storageKey, bytes);
    return bytes;
  }

  // UnloadCharacter: releases the character, which writes its variables
  // file (kept in the store in the browser).
  async unload() {
    const target = this.storageKey ? this.engine.variablesPath(this.path) : null;
    const rc = this.module._UnloadCharacter(this.id);
    this.module._kiv_wasm_forget(this.id);
    if (rc !== 0) throw new KivError(this.gone());
    this.unloaded = true;
    const bytes = target && this.module.FS.analyzePath(target).exists ? this.module.FS.readFile(target) : null;
    if (this.folder) this.engine.removeFolder(this.folder);
    if (bytes) await this.engine.store.put(this.storageKey, bytes);
  }

  // Only unload releases a character, so the wrapper knows without asking.
  released() {
    return this.unloaded;
  }

  gone() {
    return `no character with id ${this.id} (released)`;
  }

  // One export call on text: the inbound block made, the outbound block read
  // and freed; nil becomes a KivError with the reason given.
  transform(call, text, reason = () => (this.released() ? this.gone() : 'the engine failed')) {
    const result = withCell(this.module, (cell) => {
      const block = inboundBlock(this.module, text, cell);
      const out = call(block, cell);
      return out === 0 ? null : outboundText(this.module, out, this.module.HEAP32[cell >> 2]);
    });
    if (result === null) throw new KivError(reason());
    return result;
  }
}

module.exports = { Engine, Character, KivError, stripRemnants, ALL_DATA, IndexedDbStore };
