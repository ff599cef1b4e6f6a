#!/usr/bin/env bash
# The editor extension (editors/vscode/): installs its npm packages exactly
# as package-lock.json pins them, compiles the TypeScript client, runs the
# grammar tests on annotated sample lines of both languages, and packages the
# extension as editors/vscode/kiv-author.vsix.
set -euo pipefail
cd "$(dirname "$0")/../editors/vscode"
npm ci --no-audit --no-fund --loglevel=error
npm run --silent compile
npm run --silent test:grammar
# vsce lists every packaged file: shown only when packaging fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
npm run --silent package >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
echo "packaged editors/vscode/kiv-author.vsix"
