// The editor's side of kiv authoring: starts "kiv lsp" (the language server
// does all the work: diagnostics, hover, completion, references, outlines)
// and adds the commands an author runs by hand and the chat panel.
import * as vscode from 'vscode';
import { LanguageClient, LanguageClientOptions, ServerOptions } from 'vscode-languageclient/node';
import { ChatPanel } from './chat';
import { run } from './server';

let client: LanguageClient | undefined;

export async function activate(context: vscode.ExtensionContext): Promise<void> {
  const program = vscode.workspace.getConfiguration('kiv').get<string>('path') || 'kiv';
  const serverOptions: ServerOptions = { command: program, args: ['lsp'] };
  const clientOptions: LanguageClientOptions = {
    documentSelector: [
      { scheme: 'file', language: 'kiv-character' },
      { scheme: 'file', language: 'kiv-data' },
    ],
  };
  client = new LanguageClient('kiv', 'kiv language server', serverOptions, clientOptions);
  await client.start();
  const running = client;

  context.subscriptions.push(
    vscode.commands.registerCommand('kivAuthor.chat', () => {
      const uri = vscode.window.activeTextEditor?.document.uri;
      if (uri) ChatPanel.show(context, running, uri.toString());
    }),
    vscode.commands.registerCommand('kivAuthor.check', async () => {
      const uri = vscode.window.activeTextEditor?.document.uri;
      if (!uri) return;
      const result = await run(running, 'kiv.check', [uri.toString()]);
      vscode.window.showInformationMessage(`kiv check: ${result.errors} error(s), ${result.warnings} warning(s)`);
    }),
    vscode.commands.registerCommand('kivAuthor.expandSelection', async () => {
      const editor = vscode.window.activeTextEditor;
      if (!editor) return;
      const script = editor.document.getText(editor.selection);
      const text = await run(running, 'kiv.expand', [editor.document.uri.toString(), script]);
      vscode.window.showInformationMessage(String(text));
    }),
    // A data file named by an open character's lists is a data file,
    // whatever its name: the author need not extend the association.
    vscode.workspace.onDidOpenTextDocument((document) => claimDataFile(running, document)),
  );
  vscode.workspace.textDocuments.forEach((document) => claimDataFile(running, document));
}

export async function deactivate(): Promise<void> {
  await client?.stop();
}

async function claimDataFile(running: LanguageClient, document: vscode.TextDocument): Promise<void> {
  if (document.uri.scheme !== 'file' || document.languageId !== 'plaintext') return;
  try {
    const files: string[] = await run(running, 'kiv.files', [document.uri.toString()]);
    if (files.includes(document.uri.toString())) {
      await vscode.languages.setTextDocumentLanguage(document, 'kiv-data');
    }
  } catch {
    // A file of no character stays as it is.
  }
}
