// The server's own commands (kiv.check, kiv.expand, kiv.talk, kiv.reload,
// kiv.files), asked through the protocol's executeCommand request.
import { LanguageClient } from 'vscode-languageclient/node';

export function run(running: LanguageClient, command: string, args: unknown[]): Promise<any> {
  return running.sendRequest('workspace/executeCommand', { command, arguments: args });
}
