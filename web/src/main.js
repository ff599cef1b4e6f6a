// The playground: open a character (the bundled sample, a folder or a zip),
// edit its files with the checker's findings as you type, and talk to it.
// Everything runs in this page; the variables files stay in its IndexedDB.
import { EditorView, basicSetup } from 'codemirror';
import { EditorState } from '@codemirror/state';
import { setDiagnostics } from '@codemirror/lint';
import { unzipSync } from 'fflate';
import { Engine, stripRemnants } from 'kiv-engine';
import { dataFile, characterFile } from './highlight.js';

const $ = (id) => document.getElementById(id);
const CHECK_DELAY_MS = 300;

const page = {
  engine: null,
  files: new Map(), // name -> bytes (code page 932), edits included
  source: '', // what was opened, for the variables' key
  current: null, // the file in the editor
  character: null,
  checkTimer: 0,
  diagnostics: [],
};

// ?now=yyyy/mm/dd hh:nn:ss&seed=N fix the clock and the draws, for
// reproducible conversations (as "kiv chat --now --seed").
function fixedClock() {
  const query = new URLSearchParams(location.search);
  const clock = {};
  if (query.has('now')) clock.now = query.get('now');
  if (query.has('seed')) clock.timeOfDayMs = Number(query.get('seed')) % 86400000;
  return Object.keys(clock).length ? clock : null;
}

function isEnciphered(bytes) {
  const marker = 'encrypted';
  if (bytes.length < marker.length) return false;
  for (let i = 0; i < marker.length; i++) {
    if (String.fromCharCode(bytes[i]).toLowerCase() !== marker[i]) return false;
  }
  return true;
}

function characterFileName() {
  return [...page.files.keys()].filter((n) => /^[^/]+\.chr$/i.test(n)).sort()[0];
}

function setStatus(text, error = false) {
  $('status').textContent = text;
  $('status').className = error ? 'error' : '';
}

// --- opening -------------------------------------------------------------

// Names relative to the character's folder: a common top folder (a folder
// picked or dropped whole, a zip holding one folder) is dropped, and so are
// the variables files, which the page keeps itself.
function normalise(entries) {
  let names = entries.map(([name]) => name.replace(/\\/g, '/').replace(/^\/+/, ''));
  while (names.length && names.every((n) => n.includes('/')) &&
         new Set(names.map((n) => n.split('/')[0])).size === 1 &&
         !names.some((n) => /^[^/]+\.chr$/i.test(n))) {
    names = names.map((n) => n.slice(n.indexOf('/') + 1));
  }
  const files = new Map();
  names.forEach((name, i) => {
    if (name && !name.endsWith('/') && !/\.tvs$/i.test(name)) files.set(name, entries[i][1]);
  });
  return files;
}

async function open(entries, source) {
  const files = normalise(entries);
  if (!([...files.keys()].some((n) => /^[^/]+\.chr$/i.test(n)))) {
    setStatus('キャラクタファイル (*.chr) が見つかりません', true);
    return;
  }
  delete document.body.dataset.opened;
  page.files = files;
  page.source = source;
  $('log').textContent = '';
  showFileList();
  select(characterFileName());
  await load();
  check();
  // What is open, once it is (tests wait for it).
  document.body.dataset.opened = source;
}

async function openSample() {
  const base = 'sample/';
  const names = await (await fetch(`${base}files.json`)).json();
  const entries = await Promise.all(names.map(async (name) =>
    [name, new Uint8Array(await (await fetch(base + name)).arrayBuffer())]));
  await open(entries, 'sample');
}

async function openFileList(fileList) {
  const list = [...fileList];
  if (list.length === 1 && /\.zip$/i.test(list[0].name)) {
    const unzipped = unzipSync(new Uint8Array(await list[0].arrayBuffer()));
    await open(Object.entries(unzipped), list[0].name);
    return;
  }
  const entries = await Promise.all(list.map(async (f) =>
    [f.webkitRelativePath || f.name, new Uint8Array(await f.arrayBuffer())]));
  await open(entries, list[0]?.webkitRelativePath.split('/')[0] || 'files');
}

// A dropped folder, read through the entries API.
async function readEntry(entry, prefix, out) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    out.push([prefix + entry.name, new Uint8Array(await file.arrayBuffer())]);
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (!batch.length) break;
    for (const child of batch) await readEntry(child, `${prefix}${entry.name}/`, out);
  }
}

async function onDrop(event) {
  event.preventDefault();
  document.querySelector('main').classList.remove('dropping');
  const entries = [...event.dataTransfer.items].map((i) => i.webkitGetAsEntry?.()).filter(Boolean);
  if (entries.length === 1 && entries[0].isDirectory) {
    const out = [];
    await readEntry(entries[0], '', out);
    await open(out, entries[0].name);
  } else {
    await openFileList(event.dataTransfer.files);
  }
}

// --- the character -------------------------------------------------------

async function load() {
  if (page.character) {
    await page.character.unload().catch(() => {});
    page.character = null;
  }
  const name = characterFileName();
  try {
    page.character = await page.engine.loadCharacter(page.files, {
      characterFile: name,
      storageKey: `${page.source}/${name}`,
    });
    setStatus(`${page.character.property('characterfile.name')} (${name}) を読み込みました`);
  } catch (e) {
    setStatus(`読み込めません: ${e.message}`, true);
  }
}

function addTurn(said, answer, trace) {
  const turn = document.createElement('div');
  turn.className = 'turn';
  const user = document.createElement('div');
  user.className = 'user';
  user.appendChild(document.createElement('span')).textContent = said === '' ? '(無言)' : said;
  const reply = document.createElement('div');
  reply.className = answer === null ? 'character none' : 'character';
  reply.appendChild(document.createElement('span')).textContent = answer ?? '(答えなし)';
  const details = document.createElement('details');
  details.appendChild(document.createElement('summary')).textContent = 'trace';
  // File names as the author knows them, without the page's own folder.
  details.appendChild(document.createElement('pre')).textContent =
    trace.map((line) => line.replace(/\/characters\/\d+\//g, '')).join('\n');
  turn.append(user, reply, details);
  $('log').appendChild(turn);
  $('log').scrollTop = $('log').scrollHeight;
}

async function say(event) {
  event.preventDefault();
  const character = page.character;
  if (!character) return;
  const said = $('said').value;
  $('said').value = '';
  let answer = null;
  try {
    const raw = character.think(said);
    if (raw !== '') answer = stripRemnants(character.expand(raw));
  } catch (e) {
    setStatus(e.message, true);
  }
  addTurn(said, answer, character.trace());
  // Kept after every turn, so a closed or reloaded page finds them again.
  await character.variablesFile().catch(() => {});
}

async function reset() {
  if (!page.character) return;
  page.character.resetVariables();
  await page.character.variablesFile().catch(() => {});
  setStatus('変数を初期値に戻しました');
}

// --- the editor ----------------------------------------------------------

const editor = new EditorView({ parent: $('editor') });

function showFileList() {
  const list = $('file-list');
  list.textContent = '';
  const names = [...page.files.keys()].sort((a, b) =>
    (/\.chr$/i.test(b) - /\.chr$/i.test(a)) || a.localeCompare(b));
  for (const name of names) {
    const item = list.appendChild(document.createElement('li'));
    item.textContent = name + (isEnciphered(page.files.get(name)) ? ' (暗号)' : '');
    item.dataset.name = name;
    item.onclick = () => select(name);
  }
  markFiles();
}

function select(name) {
  page.current = name;
  for (const item of $('file-list').children) item.classList.toggle('current', item.dataset.name === name);
  const bytes = page.files.get(name);
  const enciphered = isEnciphered(bytes);
  const doc = enciphered
    ? `(暗号化されたファイルです: ${bytes.length} バイト。このまま読み込まれます。)`
    : page.engine.decode(bytes);
  editor.setState(EditorState.create({
    doc,
    extensions: [
      basicSetup,
      EditorView.lineWrapping,
      /\.chr$/i.test(name) ? characterFile : dataFile,
      EditorState.readOnly.of(enciphered),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) edited(name, update.state.doc);
      }),
    ],
  }));
  showDiagnosticsInEditor();
}

// The files are code page 932 with CR LF line ends, as the engine reads
// them natively.
function edited(name, doc) {
  page.files.set(name, page.engine.encode(doc.toString().split('\n').join('\r\n')));
  clearTimeout(page.checkTimer);
  page.checkTimer = setTimeout(check, CHECK_DELAY_MS);
}

function check() {
  page.diagnostics = page.engine.check(page.files, { characterFile: characterFileName() })
    .map((d) => ({ ...d, file: d.file.replace(/^\/characters\/\d+\//, '') }));
  const panel = $('diagnostics');
  panel.textContent = '';
  if (!page.diagnostics.length) {
    panel.appendChild(document.createElement('div')).className = 'clean';
    panel.lastChild.textContent = 'kiv check: 問題は見つかりません';
  }
  for (const d of page.diagnostics) {
    const row = panel.appendChild(document.createElement('div'));
    row.className = d.severity;
    row.textContent = `${d.file}${d.line > 0 ? `:${d.line}` : ''}: ${d.severity}: ${d.message}`;
    row.onclick = () => select(d.file);
  }
  markFiles();
  showDiagnosticsInEditor();
}

function markFiles() {
  const failing = new Set(page.diagnostics.filter((d) => d.severity === 'error').map((d) => d.file));
  for (const item of $('file-list').children) item.classList.toggle('has-error', failing.has(item.dataset.name));
}

function showDiagnosticsInEditor() {
  const doc = editor.state.doc;
  const found = page.diagnostics
    .filter((d) => d.file === page.current && d.line > 0 && d.line <= doc.lines)
    .map((d) => {
      const line = doc.line(d.line);
      return { from: line.from, to: line.to, severity: d.severity, message: d.message };
    });
  editor.dispatch(setDiagnostics(editor.state, found));
}

// --- start ---------------------------------------------------------------

async function start() {
  page.engine = await Engine.create();
  const clock = fixedClock();
  if (clock) page.engine.fixClock(clock);
  $('say').onsubmit = say;
  $('reload').onclick = async () => {
    await load();
    check();
  };
  $('reset').onclick = reset;
  $('open-sample').onclick = openSample;
  $('open-folder').onchange = (e) => openFileList(e.target.files);
  $('open-zip').onchange = (e) => openFileList(e.target.files);
  const main = document.querySelector('main');
  main.ondragover = (e) => {
    e.preventDefault();
    main.classList.add('dropping');
  };
  main.ondragleave = () => main.classList.remove('dropping');
  main.ondrop = onDrop;
  await openSample();
  document.body.dataset.ready = 'true';
}

start().catch((e) => setStatus(`起動できません: ${e.message}`, true));
