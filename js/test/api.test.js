'use strict';
// The package's API over the sample character: loading by path and from
// files, answers and expansions in Japanese, properties, errors with the
// engine's reason, the trace, the variables file on disk and in a store.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { Engine, KivError, stripRemnants } = require('..');

const SAMPLE = path.resolve(__dirname, '..', '..', 'samples', 'shiori');
const GREETING = 'いらっしゃいませ。……あ、はじめてのお客さまですね。';

// The sample's files as a host hands them over: names to bytes.
function sampleFiles(folder = SAMPLE) {
  const files = {};
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (!entry.name.endsWith('.tvs')) files[path.relative(folder, full).split(path.sep).join('/')] = fs.readFileSync(full);
    }
  };
  walk(folder);
  return files;
}

function sampleCopy() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kiv-api-'));
  fs.cpSync(SAMPLE, folder, { recursive: true, filter: (f) => !f.endsWith('.tvs') });
  return folder;
}

// A store as the browser's IndexedDB one, in memory.
class MemoryStore {
  constructor() {
    this.files = new Map();
  }
  async get(key) {
    return this.files.get(key) ?? null;
  }
  async put(key, bytes) {
    this.files.set(key, new Uint8Array(bytes));
  }
}

const FIXED = { now: '2026/12/15 15:30:00', timeOfDayMs: 42 };

function say(character, text) {
  return stripRemnants(character.expand(character.think(text)));
}

test('a character loaded by path answers, and keeps its variables file beside it', async () => {
  const engine = await Engine.create();
  const folder = sampleCopy();
  try {
    engine.fixClock(FIXED);
    const character = await engine.loadCharacter(path.join(folder, 'shiori.chr'));
    assert.ok(say(character, '').startsWith(GREETING));
    assert.strictEqual(say(character, '何回目？'), '今日で1回目のご来店です。スタンプは、あと9個でいっぱいになります。');
    const bytes = await character.variablesFile();
    await character.unload();
    // Where the native library writes it: beside the data files (the
    // character file's "folder").
    const written = fs.readFileSync(path.join(folder, 'data', 'shiori.tvs'));
    assert.ok(bytes.length > 0);
    // Written again at release, with nothing changed since.
    assert.deepStrictEqual(Buffer.from(bytes), written);
  } finally {
    engine.fixClock(null);
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('a character loaded from files keeps its variables in the store and finds them again', async () => {
  const store = new MemoryStore();
  const engine = await Engine.create({ store });
  engine.fixClock(FIXED);
  const first = await engine.loadCharacter(sampleFiles());
  assert.ok(say(first, '').startsWith(GREETING));
  say(first, 'ゆうです');
  await first.unload();
  assert.ok(store.files.has('shiori.chr'));
  const again = await engine.loadCharacter(sampleFiles());
  assert.strictEqual(again.property('user.nickname'), '');
  assert.match(say(again, '何回目？'), /2回目/);
  assert.strictEqual(again.expand('{MEMO50}'), 'ゆう');
  // The bytes handed to the host are the kept file.
  assert.deepStrictEqual(await again.variablesFile(), store.files.get('shiori.chr'));
  await again.unload();
  engine.fixClock(null);
});

test('text goes in and out as strings through code page 932', async () => {
  const engine = await Engine.create({ store: null });
  const character = await engine.loadCharacter(sampleFiles());
  assert.strictEqual(character.setProperty('user.nickname', 'ゆう{君}'), 'user.nickname,ゆう{君}');
  // Braces typed by a user are kept full-width, as natively.
  assert.strictEqual(character.property('user.nickname'), 'ゆう｛君｝');
  assert.strictEqual(character.expand('{+12|30}円'), '42円');
  // A character with no code page 932 form arrives as "?", as through the native library.
  assert.strictEqual(character.expand('😀'), '??');
  assert.deepStrictEqual([...engine.encode('栞')], [0x9e, 0x78]);
  assert.strictEqual(character.property('characterfile.name'), '栞');
  await character.unload();
});

test('errors are exceptions with the engine\'s reason, never an empty answer', async () => {
  const engine = await Engine.create({ store: null });
  await assert.rejects(engine.loadCharacter('/no/such/folder/x.chr'), (e) =>
    e instanceof KivError && /no character file/.test(e.message));
  const broken = sampleFiles();
  broken['shiori.chr'] = Buffer.from('version\r\n209\r\n');
  await assert.rejects(engine.loadCharacter(broken), (e) => e instanceof KivError && e.message.length > 0);
  await assert.rejects(engine.loadCharacter({ 'readme.txt': 'x' }), /no character file/);
  const character = await engine.loadCharacter(sampleFiles());
  assert.throws(() => character.property('no.such.key'), /no property "no.such.key"/);
  assert.throws(() => character.setProperty('user.sex', 'maybe'), KivError);
  await character.unload();
  for (const call of [() => character.think('こんにちは'), () => character.expand('x'),
    () => character.property('user.nickname')]) {
    assert.throws(call, /no character with id \d+ \(released\)/);
  }
  await assert.rejects(character.unload(), KivError);
});

test('the trace names the entry that answered and the variables that changed', async () => {
  const engine = await Engine.create({ store: null });
  engine.fixClock(FIXED);
  const character = await engine.loadCharacter(sampleFiles());
  say(character, '');
  say(character, 'ゆうです');
  const lines = character.trace();
  assert.match(lines[0], /^input "ゆうです"/);
  assert.match(lines[1], /answered from .*follow1\.txt:\d+/);
  assert.ok(lines.some((l) => /changed: .*MEMO50/.test(l)), lines.join('\n'));
  assert.strictEqual(character.expand('{MEMO50}'), 'ゆう');
  character.resetVariables();
  assert.strictEqual(stripRemnants(character.expand('{MEMO50}')), '');
  character.resetVariables({ MEMO50: 'しおり\\', COUNT51: '3', FLAG60: 'True' });
  assert.strictEqual(character.expand('{MEMO50}/{COUNT51}/{FLAG60}'), 'しおり\\/3/True');
  assert.throws(() => character.resetVariables({ MEMO100: 'x' }), /no variable "MEMO100"/);
  assert.strictEqual(character.expand('{COUNT51}'), '3');
  await character.unload();
  engine.fixClock(null);
});

test('check reports what kiv check reports, and leaves a fixed clock fixed', async () => {
  const engine = await Engine.create({ store: null });
  engine.fixClock(FIXED);
  const character = await engine.loadCharacter(sampleFiles());
  assert.strictEqual(character.expand('{YEAR}/{MONTH}/{DAY} {HOUR}'), '2026/12/15 15');
  engine.check(sampleFiles());
  assert.strictEqual(character.expand('{YEAR}/{MONTH}/{DAY} {HOUR}'), '2026/12/15 15');
  await character.unload();
  engine.fixClock(null);

  assert.deepStrictEqual(engine.check(sampleFiles()).filter((d) => d.severity === 'error'), []);
  const broken = sampleFiles();
  const talk = Buffer.from(broken['data/talk2.txt']);
  // A pattern that does not parse, and one the analysis cannot decide.
  broken['data/talk2.txt'] = Buffer.concat([Buffer.from('(unclosed,answer\r\n'), talk,
    Buffer.from('A................B,?\r\n')]);
  const found = engine.check(broken);
  assert.ok(found.some((d) => d.file.endsWith('talk2.txt') && d.line === 1), JSON.stringify(found));
  assert.ok(found.some((d) => d.severity === 'info' && /undecided/.test(d.message)), JSON.stringify(found));

  // The same findings, line for line, as the native command prints them.
  const native = process.env.KIV_NATIVE || path.join(__dirname, '..', '..', 'build', 'tools', 'kiv');
  if (!fs.existsSync(native)) return;
  const folder = sampleCopy();
  try {
    fs.writeFileSync(path.join(folder, 'data', 'talk2.txt'), broken['data/talk2.txt']);
    const chr = path.join(folder, 'shiori.chr');
    const printed = spawnSync(native, ['check', chr], { encoding: 'utf8' }).stdout
      .split('\n').filter((l) => l.startsWith(folder) && !/: \d+ error\(s\), \d+ warning\(s\)$/.test(l))
      .map((l) => l.slice(folder.length));
    const ours = engine.check(chr).map((d) =>
      `${d.file.slice(d.file.indexOf(folder) + folder.length)}${d.line > 0 ? `:${d.line}` : ''}: ${d.severity}: ${d.message}`);
    assert.ok(printed.length > 0);
    assert.deepStrictEqual(ours, printed);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('no external program ever starts, even when the host allows execution', async () => {
  const engine = await Engine.create({ store: null });
  const files = { ...sampleFiles(), 'data/readme.txt': 'x', 'data/tool.sh': '#!/bin/sh\necho 1 > "$1"\n' };
  const character = await engine.loadCharacter(files);
  character.setProperty('allowexecute', true);
  assert.strictEqual(character.expand('{ALLOWEXECUTE}'), 'True');
  for (const [script, answer] of [
    ['{SHELL:readme.txt}', 'False'],
    ['{ENTRUSTtool.sh|1}', 'False'],
    ['{ENDENTRUST}', 'False'],
    ['[{RESULT}]', '[]'], // no result file: the tag stays a remnant
  ]) {
    assert.strictEqual(stripRemnants(character.expand(script)), answer, script);
  }
  await character.unload();
});
