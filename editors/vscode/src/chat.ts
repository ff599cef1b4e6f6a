// The chat panel beside the editor: an utterance in, the character's answer
// and its trace out, through the language server's kiv.talk; "Reload" loads
// the character again from its saved files (kiv.reload).
import * as vscode from 'vscode';
import { LanguageClient } from 'vscode-languageclient/node';
import { run } from './server';

export class ChatPanel {
  private static current: ChatPanel | undefined;

  static show(context: vscode.ExtensionContext, client: LanguageClient, uri: string): void {
    if (ChatPanel.current) {
      ChatPanel.current.uri = uri;
      ChatPanel.current.panel.reveal(vscode.ViewColumn.Beside);
      return;
    }
    const panel = vscode.window.createWebviewPanel('kivChat', 'kiv chat', vscode.ViewColumn.Beside, {
      enableScripts: true,
      localResourceRoots: [vscode.Uri.joinPath(context.extensionUri, 'media')],
    });
    ChatPanel.current = new ChatPanel(panel, context, client, uri);
  }

  private constructor(
    private readonly panel: vscode.WebviewPanel,
    context: vscode.ExtensionContext,
    private readonly client: LanguageClient,
    private uri: string,
  ) {
    const media = (name: string) => panel.webview.asWebviewUri(vscode.Uri.joinPath(context.extensionUri, 'media', name));
    panel.webview.html = chatHtml(panel.webview.cspSource, media('chat.js'), media('chat.css'));
    panel.webview.onDidReceiveMessage((message) => this.receive(message));
    panel.onDidDispose(() => (ChatPanel.current = undefined));
  }

  private async receive(message: { type: string; text?: string }): Promise<void> {
    try {
      if (message.type === 'say') {
        const turn = await run(this.client, 'kiv.talk', [this.uri, message.text ?? '']);
        this.panel.webview.postMessage({ type: 'turn', turn });
      } else if (message.type === 'reload') {
        const name = await run(this.client, 'kiv.reload', [this.uri]);
        this.panel.webview.postMessage({ type: 'reloaded', name });
      }
    } catch (error) {
      this.panel.webview.postMessage({ type: 'error', text: String((error as Error).message ?? error) });
    }
  }
}

// The panel's page: no inline script, everything from the extension's media
// folder, as the content security policy allows.
export function chatHtml(cspSource: string, script: vscode.Uri | string, style: vscode.Uri | string): string {
  return `<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="UTF-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src ${cspSource}; script-src ${cspSource};">
<link rel="stylesheet" href="${style}">
<title>kiv chat</title>
</head>
<body>
<div id="log"></div>
<form id="say"><input id="text" autocomplete="off" placeholder="話しかける…"><button>Send</button><button type="button" id="reload">Reload</button></form>
<script src="${script}"></script>
</body>
</html>`;
}
