'use strict';
// A saved conversation ("kiv chat --record") played through the package the
// way "kiv replay" plays it natively: the same settings, the same fixed
// clock and seed before every turn, Think then ExpandTags, remnants removed.
const fs = require('fs');
const { stripRemnants } = require('..');

const MS_PER_DAY = 86400000;
const SETS = {
  all: 255, control: 3, a: 12, b: 48, c: 192,
  data01: 1, data02: 2, dataa1: 4, dataa2: 8, datab1: 16, datab2: 32, datac1: 64, datac2: 128,
};

function unescape(text) {
  return text.replace(/\\(.)/g, (_, c) => (c === 'n' ? '\n' : c === 'r' ? '\r' : c));
}

function parseFlags(text) {
  if (/^\d+$/.test(text) && Number(text) <= 255) return Number(text);
  let flags = 0;
  for (const name of text.split(/[+,]/)) {
    if (!(name in SETS)) throw new Error(`flags "${text}" do not read`);
    flags |= SETS[name];
  }
  return flags;
}

function readTranscript(file) {
  const transcript = { options: new Map(), variables: {}, steps: [] };
  fs.readFileSync(file, 'utf8').split('\n').forEach((raw, index) => {
    const line = raw.replace(/\r$/, '');
    const number = index + 1;
    if (line === '' || line.startsWith('#')) return;
    if (line.startsWith('option ')) {
      const [name, ...value] = line.slice(7).split(' ');
      transcript.options.set(name, value.join(' '));
    } else if (line.startsWith('var ')) {
      const [name, ...value] = line.slice(4).split(' ');
      transcript.variables[name] = unescape(value.join(' '));
    } else if (line === '>' || line.startsWith('> ')) {
      transcript.steps.push({ kind: 'say', line: number, said: unescape(line.slice(2)) });
    } else if (line === '<' || line.startsWith('< ')) {
      transcript.steps.at(-1).answer = unescape(line.slice(2));
    } else if (line === '= no answer') {
      transcript.steps.at(-1).answer = null;
    } else if (line === '! reset' || line === '! reload') {
      transcript.steps.push({ kind: line.slice(2), line: number });
    } else if (line.startsWith('! flags ')) {
      transcript.steps.push({ kind: 'flags', line: number, flags: parseFlags(line.slice(8)) });
    } else {
      throw new Error(`${file}:${number}: a line that does not read`);
    }
  });
  return transcript;
}

const PROFILE = {
  handle: 'user.handlename',
  nickname: 'user.nickname',
  'family-name': 'user.myoji',
  'given-name': 'user.namae',
  birthday: 'user.birthday',
};

// Plays the transcript for the character at characterPath; returns the turns
// as { line, said, expected, got } (null for no answer).
async function replay(engine, characterPath, transcript) {
  const options = transcript.options;
  const seed = options.has('seed') ? Number(options.get('seed')) : undefined;
  const now = options.has('now') ? engine.parseNow(options.get('now')) : undefined;
  let flags = options.has('flags') ? parseFlags(options.get('flags')) : 255;
  let turns = 0;
  const fixClock = () => {
    if (seed === undefined && now === undefined) return;
    engine.fixClock({ now, timeOfDayMs: seed === undefined ? undefined : (seed + turns) % MS_PER_DAY });
  };
  const load = async () => {
    fixClock();
    const c = await engine.loadCharacter(characterPath);
    for (const [option, key] of Object.entries(PROFILE)) {
      if (options.has(option)) c.setProperty(key, options.get(option));
    }
    if (options.has('male') || options.has('female')) c.setProperty('user.sex', options.has('male'));
    c.setProperty('allowexecute', options.has('allow-execute'));
    return c;
  };
  let character = await load();
  // A replay starts from the transcript's variables, the others initial.
  character.resetVariables(transcript.variables);
  const turnsPlayed = [];
  try {
    for (const step of transcript.steps) {
      if (step.kind === 'reset') character.resetVariables();
      if (step.kind === 'flags') flags = step.flags;
      if (step.kind === 'reload') {
        await character.unload();
        character = await load();
      }
      if (step.kind !== 'say') continue;
      fixClock();
      turns++;
      let raw = '';
      try {
        raw = character.think(step.said, flags);
      } catch {
        // nil from Think: no answer
      }
      let got = null;
      if (raw !== '') {
        let shown = '';
        try {
          shown = character.expand(raw);
        } catch {
          // nil from ExpandTags: an empty answer, as natively
        }
        got = options.has('keep-remnants') ? shown : stripRemnants(shown);
      }
      turnsPlayed.push({ line: step.line, said: step.said, expected: step.answer, got });
    }
  } finally {
    await character.unload();
    engine.fixClock(null);
  }
  return turnsPlayed;
}

module.exports = { readTranscript, replay };
