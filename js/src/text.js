'use strict';
// Text between JavaScript strings and the module's heap. Strings cross as
// UTF-16 code units; the module converts them to and from code page 932 with
// the engine's own tables, so the bytes the exports see and give are the
// native library's.

function heap16(module) {
  return new Uint16Array(module.HEAPU8.buffer);
}

// A malloc'ed copy of the string's UTF-16 units; the caller frees it.
function putUnits(module, text) {
  const ptr = module._malloc(text.length * 2 + 2);
  const units = heap16(module);
  const base = ptr >> 1;
  for (let i = 0; i < text.length; i++) units[base + i] = text.charCodeAt(i);
  return ptr;
}

function readUnits(module, ptr, length) {
  const units = heap16(module).subarray(ptr >> 1, (ptr >> 1) + length);
  let out = '';
  for (let i = 0; i < units.length; i += 8192) {
    out += String.fromCharCode.apply(null, units.subarray(i, i + 8192));
  }
  return out;
}

// Runs fn with a 4-byte scratch cell of the heap (an int32 out-parameter).
function withCell(module, fn) {
  const cell = module._malloc(8);
  try {
    return fn(cell);
  } finally {
    module._free(cell);
  }
}

// Calls a module function fn(units, length, ...rest, outLength) that takes a
// text and returns malloc'ed UTF-16 units; null when it returns nil.
function unitsCall(module, fn, text, ...rest) {
  return withCell(module, (cell) => {
    const ptr = putUnits(module, text);
    try {
      return takeUnits(module, fn(ptr, text.length, ...rest, cell), cell);
    } finally {
      module._free(ptr);
    }
  });
}

// The text of a units block the module returned (freed here); null for nil.
function takeUnits(module, ptr, cell) {
  if (ptr === 0) return null;
  const length = module.HEAP32[cell >> 2];
  const text = readUnits(module, ptr, length);
  module._free(ptr);
  return text;
}

// An inbound block with the code page 932 form of text; *sizeCell gets its
// size (bytes + 1). The export the block goes to frees it.
function inboundBlock(module, text, sizeCell) {
  const ptr = putUnits(module, text);
  try {
    return module._kiv_wasm_to_cp932(ptr, text.length, sizeCell);
  } finally {
    module._free(ptr);
  }
}

// The text of an outbound block of the given size (bytes + 1), freed here as
// a host frees what the engine gives it.
function outboundText(module, block, size) {
  return withCell(module, (cell) => {
    const text = takeUnits(module, module._kiv_wasm_from_cp932(block, size - 1, cell), cell);
    module._free(block);
    return text;
  });
}

// The code page 932 bytes of a string, as the engine writes it.
function encodeCp932(module, text) {
  return withCell(module, (cell) => {
    const block = inboundBlock(module, text, cell);
    const size = module.HEAP32[cell >> 2];
    const bytes = module.HEAPU8.slice(block, block + size - 1);
    module._free(block);
    return bytes;
  });
}

module.exports = { putUnits, readUnits, takeUnits, withCell, unitsCall, inboundBlock, outboundText, encodeCp932 };
