'use strict';
// Every transcript that the native "kiv replay" passes gives the same
// answers through the package, with the same seed and clock. The native
// command (build/tools/kiv, or KIV_NATIVE) vouches for the recorded answers
// when it is there; the package must then give each of them exactly.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { Engine } = require('..');
const { readTranscript, replay } = require('./transcript.js');

const ROOT = path.resolve(__dirname, '..', '..');
const NATIVE = process.env.KIV_NATIVE || path.join(ROOT, 'build', 'tools', 'kiv');

// Transcripts beside a character file, under samples/ and tests/.
function transcripts() {
  const found = [];
  const walk = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.endsWith('.transcript')) {
        const chr = fs.readdirSync(folder).filter((n) => n.endsWith('.chr')).sort()[0];
        if (chr) found.push({ transcript: full, character: path.join(folder, chr) });
      }
    }
  };
  for (const top of ['samples', 'tests']) walk(path.join(ROOT, top));
  return found;
}

// A working copy of the character's folder, so that no variables file lands
// in the source tree.
function copyOfCharacter(character) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kiv-replay-'));
  fs.cpSync(path.dirname(character), folder, { recursive: true, filter: (f) => !f.endsWith('.tvs') });
  return { folder, character: path.join(folder, path.basename(character)) };
}

const cases = transcripts();

test('the sample has a transcript to replay', () => {
  assert.ok(cases.some((c) => c.transcript.includes(`${path.sep}samples${path.sep}`)));
});

for (const { transcript, character } of cases) {
  const name = path.relative(ROOT, transcript);
  test(`${name} replays through the package as natively`, async (t) => {
    if (fs.existsSync(NATIVE)) {
      const copy = copyOfCharacter(character);
      const native = spawnSync(NATIVE, ['replay', copy.character, transcript], { encoding: 'utf8' });
      fs.rmSync(copy.folder, { recursive: true, force: true });
      if (native.status !== 0) {
        t.skip(`native kiv replay does not pass it: ${native.stdout}${native.stderr}`);
        return;
      }
    } else {
      t.diagnostic(`no native kiv at ${NATIVE}: comparing with the recorded answers alone`);
    }
    const engine = await Engine.create();
    const copy = copyOfCharacter(character);
    try {
      const turns = await replay(engine, copy.character, readTranscript(transcript));
      assert.ok(turns.length > 0);
      for (const turn of turns) {
        assert.deepStrictEqual(
          turn.got === null ? null : Buffer.from(engine.encode(turn.got)),
          turn.expected === null ? null : Buffer.from(engine.encode(turn.expected)),
          `${name}:${turn.line}: said "${turn.said}"`);
        assert.strictEqual(turn.got, turn.expected, `${name}:${turn.line}`);
      }
    } finally {
      fs.rmSync(copy.folder, { recursive: true, force: true });
    }
  });
}
