// Highlighting of a character's files in the editor: the data files' lines
// (pattern or condition, the comma, the answer with its TessalScript tags)
// and the character file's alternating key and value lines.
import { StreamLanguage } from '@codemirror/language';

// A data line: the first field (pattern or condition, its "|" alternatives)
// up to the first comma outside braces, then the answer; tags in braces
// anywhere, their "|" separating operands.
export const dataFile = StreamLanguage.define({
  name: 'kiv-data',
  startState: () => ({ depth: 0, answer: false }),
  token(stream, state) {
    if (stream.sol()) {
      state.depth = 0;
      state.answer = false;
    }
    const c = stream.next();
    if (c === '{') {
      state.depth++;
      stream.match(/^[A-Za-z]+:?/);
      return 'keyword';
    }
    if (c === '}') {
      state.depth = Math.max(0, state.depth - 1);
      return 'keyword';
    }
    if (c === '|') return 'operator';
    if (c === ',' && state.depth === 0 && !state.answer) {
      state.answer = true;
      return 'punctuation';
    }
    stream.eatWhile(/[^{}|,]/);
    if (state.depth > 0) return 'variableName';
    return state.answer ? null : 'string';
  },
});

// The character file: a key line, then its value line.
export const characterFile = StreamLanguage.define({
  name: 'kiv-character',
  startState: () => ({ line: 0 }),
  token(stream, state) {
    if (stream.sol()) state.line++;
    stream.skipToEnd();
    return state.line % 2 === 1 ? 'propertyName' : 'string';
  },
});
