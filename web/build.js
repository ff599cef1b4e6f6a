// Builds the playground into web/dist/: the page, its script bundled with
// CodeMirror and the package, the module's kiv.wasm and the bundled sample
// character. A folder of static files that any static file server serves.
'use strict';
const esbuild = require('esbuild');
const fs = require('fs');
const path = require('path');

const here = __dirname;
const dist = path.join(here, 'dist');
const wasm = path.join(here, '..', 'js', 'module', 'kiv.wasm');
const sample = path.join(here, '..', 'samples', 'shiori');

if (!fs.existsSync(wasm)) {
  console.error(`${wasm} is missing: build the module first (scripts/build-wasm.sh)`);
  process.exit(1);
}
fs.rmSync(dist, { recursive: true, force: true });
fs.mkdirSync(dist, { recursive: true });

esbuild.buildSync({
  entryPoints: [path.join(here, 'src', 'main.js')],
  bundle: true,
  minify: true,
  format: 'iife',
  platform: 'browser',
  target: ['chrome100', 'firefox100', 'safari15'],
  outfile: path.join(dist, 'app.js'),
  logLevel: 'warning',
});
for (const file of ['index.html', 'style.css']) fs.copyFileSync(path.join(here, file), path.join(dist, file));
fs.copyFileSync(wasm, path.join(dist, 'kiv.wasm'));

// The sample's files (its variables file never), listed for the page.
const names = [];
const copy = (dir) => {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    const relative = path.relative(sample, full).split(path.sep).join('/');
    if (entry.isDirectory()) {
      if (relative !== 'src') copy(full);
    } else if (!/\.(tvs|md|transcript)$/.test(entry.name)) {
      fs.mkdirSync(path.join(dist, 'sample', path.dirname(relative)), { recursive: true });
      fs.copyFileSync(full, path.join(dist, 'sample', relative));
      names.push(relative);
    }
  }
};
copy(sample);
fs.writeFileSync(path.join(dist, 'sample', 'files.json'), JSON.stringify(names.sort()));
console.log(`web/dist: ${fs.readdirSync(dist).join(' ')}`);
