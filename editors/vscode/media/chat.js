// The chat panel's page: sends what the author types, shows each answer
// with its trace (which data set, entry, group, candidates; the variables the
// turn changed).
(function () {
  const vscode = typeof acquireVsCodeApi === 'function' ? acquireVsCodeApi() : { postMessage() {} };
  const log = document.getElementById('log');
  const text = document.getElementById('text');

  function add(kind, content, trace) {
    const turn = document.createElement('div');
    turn.className = 'turn ' + kind;
    const line = document.createElement('div');
    line.className = 'text';
    line.textContent = content;
    turn.appendChild(line);
    if (trace && trace.length) {
      const details = document.createElement('pre');
      details.className = 'trace';
      details.textContent = trace.join('\n');
      turn.appendChild(details);
    }
    log.appendChild(turn);
    turn.scrollIntoView();
  }

  document.getElementById('say').addEventListener('submit', (event) => {
    event.preventDefault();
    add('user', text.value);
    vscode.postMessage({ type: 'say', text: text.value });
    text.value = '';
  });
  document.getElementById('reload').addEventListener('click', () => vscode.postMessage({ type: 'reload' }));

  window.addEventListener('message', (event) => {
    const message = event.data;
    if (message.type === 'turn') {
      const turn = message.turn;
      add('character', turn.noAnswer ? '(no answer)' : turn.answer, turn.trace);
    } else if (message.type === 'reloaded') {
      add('note', 'reloaded ' + message.name + ' from its saved files');
    } else if (message.type === 'error') {
      add('error', message.text);
    }
  });
  window.kivChatAdd = add;  // for rendering the page outside the editor
})();
