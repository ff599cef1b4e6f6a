#!/usr/bin/env node
// The WebAssembly module against the native library, side by side in one
// run: the module's size (gzip), the time to instantiate it and to load the
// sample character, and Think and ExpandTags per call on the utterances of
// the sample's transcript. The native side is the Google Benchmark program
// build/bench/sample_bench (the same calls through libkiv.so's exports); the
// WebAssembly side goes through the npm package, as a JavaScript host calls
// it. Build both first: scripts/build-wasm.sh, and
// cmake --build build --target sample_bench.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const { performance } = require('perf_hooks');

const ROOT = path.resolve(__dirname, '..');
const { Engine } = require(path.join(ROOT, 'js'));
const SAMPLE = path.join(ROOT, 'samples', 'shiori');
const NATIVE = process.env.KIV_SAMPLE_BENCH || path.join(ROOT, 'build', 'bench', 'sample_bench');
const MIN_SECONDS = Number(process.env.KIV_BENCH_SECONDS || 1);

function utterances() {
  return fs.readFileSync(path.join(SAMPLE, 'first-visit.transcript'), 'utf8').split('\n')
    .filter((l) => l === '>' || l.startsWith('> ')).map((l) => l.slice(2));
}

// Mean time per call of fn(i) in nanoseconds, over at least MIN_SECONDS.
function perCall(fn) {
  for (let i = 0; i < 20; i++) fn(i); // warm-up
  let calls = 0;
  const start = performance.now();
  let elapsed = 0;
  while (elapsed < MIN_SECONDS * 1000) {
    for (let k = 0; k < 50; k++) fn(calls++);
    elapsed = performance.now() - start;
  }
  return (elapsed * 1e6) / calls;
}

async function wasmSide() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kiv-bench-wasm-'));
  fs.cpSync(SAMPLE, folder, { recursive: true, filter: (f) => !f.endsWith('.tvs') });
  const chr = path.join(folder, 'shiori.chr');
  try {
    const t0 = performance.now();
    const engine = await Engine.create();
    const instantiate = (performance.now() - t0) * 1e6;
    const loads = [];
    for (let i = 0; i < 10; i++) {
      const t = performance.now();
      const c = await engine.loadCharacter(chr);
      await c.unload();
      loads.push((performance.now() - t) * 1e6);
    }
    loads.sort((a, b) => a - b);
    const said = utterances();
    const character = await engine.loadCharacter(chr);
    const think = perCall((i) => character.think(said[i % said.length]));
    const answers = said.map((s) => character.think(s));
    const expand = perCall((i) => character.expand(answers[i % answers.length]));
    await character.unload();
    return { instantiate, load: loads[loads.length >> 1], think, expand };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

function nativeSide() {
  if (!fs.existsSync(NATIVE)) return null;
  const run = spawnSync(NATIVE, ['--benchmark_format=json', `--benchmark_min_time=${MIN_SECONDS}`],
    { encoding: 'utf8', maxBuffer: 1 << 24 });
  if (run.status !== 0) throw new Error(`${NATIVE} failed: ${run.stderr}`);
  const scale = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 };
  const times = {};
  for (const b of JSON.parse(run.stdout).benchmarks) {
    times[b.name] = b.real_time * scale[b.time_unit];
  }
  return { load: times.BM_SampleLoad, think: times.BM_SampleThink, expand: times.BM_SampleExpandTags };
}

function show(ns) {
  if (ns === undefined) return '—';
  return ns >= 1e6 ? `${(ns / 1e6).toFixed(2)} ms` : `${(ns / 1e3).toFixed(1)} µs`;
}

async function main() {
  const wasmFile = path.join(ROOT, 'js', 'module', 'kiv.wasm');
  const loaderFile = path.join(ROOT, 'js', 'module', 'kiv.js');
  const gz = (f) => zlib.gzipSync(fs.readFileSync(f), { level: 9 }).length;
  console.log(`module   kiv.wasm ${fs.statSync(wasmFile).size} bytes, ${gz(wasmFile)} gzipped; ` +
    `loader kiv.js ${fs.statSync(loaderFile).size} bytes, ${gz(loaderFile)} gzipped`);
  const wasm = await wasmSide();
  const native = nativeSide();
  console.log(`instantiating the module: ${show(wasm.instantiate)}`);
  if (!native) console.log(`(no native side: ${NATIVE} is not built)`);
  const rows = [
    ['load the sample (and release it)', 'load'],
    ['Think per call', 'think'],
    ['ExpandTags per call', 'expand'],
  ];
  console.log(`${''.padEnd(34)}${'native'.padStart(12)}${'wasm'.padStart(12)}${'wasm/native'.padStart(13)}`);
  for (const [label, key] of rows) {
    const ratio = native ? (wasm[key] / native[key]).toFixed(1) + 'x' : '—';
    console.log(`${label.padEnd(34)}${show(native?.[key]).padStart(12)}${show(wasm[key]).padStart(12)}${ratio.padStart(13)}`);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
