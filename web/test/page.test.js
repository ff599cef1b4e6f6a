'use strict';
// The playground in a real browser: Debian's Chromium, headless, driven by
// playwright-core (which downloads nothing and uses that browser). The built
// page (web/dist) is served to it from this process under a made-up origin,
// so no server runs; the page must ask for nothing outside it.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');
const { zipSync } = require('fflate');

const DIST = path.join(__dirname, '..', 'dist');
const ORIGIN = 'http://playground.test';
const CHROMIUM = process.env.KIV_CHROMIUM || '/usr/bin/chromium';
// A fixed clock and seed, so the sample answers the same every time.
const PAGE = `${ORIGIN}/index.html?now=2026/12/15%2015:30:00&seed=42`;
const SCREENSHOT = process.env.KIV_SCREENSHOT;

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.json': 'application/json' };

async function openPage(browser) {
  const context = await browser.newContext({ locale: 'ja-JP', viewport: { width: 1280, height: 760 } });
  const outside = [];
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    const file = path.join(DIST, decodeURIComponent(url.pathname));
    if (url.origin !== ORIGIN || !file.startsWith(DIST) || !fs.existsSync(file)) {
      outside.push(route.request().url());
      return route.abort();
    }
    return route.fulfill({ body: fs.readFileSync(file),
      contentType: TYPES[path.extname(file)] || 'application/octet-stream' });
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { context, page, outside, errors };
}

async function ready(page) {
  await page.goto(PAGE);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
}

async function say(page, text) {
  const before = await page.locator('.turn').count();
  await page.fill('#said', text);
  await page.press('#said', 'Enter');
  await page.waitForFunction((n) => document.querySelectorAll('.turn').length > n, before);
  return page.locator('.turn .character span').last().textContent();
}

test('the playground talks to the sample, checks edits and keeps variables across a reload', async (t) => {
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
  t.after(() => browser.close());
  const { page, outside, errors } = await openPage(browser);
  await ready(page);
  assert.match(await page.textContent('#status'), /栞/);
  // The enciphered data file is among the files, and the sample loaded with it.
  assert.match(await page.textContent('#file-list'), /books\.dat \(暗号\)/);
  assert.match(await page.textContent('#diagnostics'), /問題は見つかりません|warning/);

  // A greeting, answered as the native engine answers it.
  assert.match(await say(page, ''), /^いらっしゃいませ。……あ、はじめてのお客さまですね。/);
  assert.strictEqual(await say(page, 'ゆうです'),
    'ゆうさん、ですね。覚えました。……ところで、ゆうさんはどんな本がお好きですか？');
  assert.match(await page.locator('.turn details pre').last().textContent(), /MEMO50/);
  // An answer from the enciphered data file.
  assert.match(await say(page, 'おすすめは？'), /^『/);
  assert.match(await page.locator('.turn details pre').last().textContent(), /books\.dat:\d+/);

  // A broken pattern in the editor: the checker's diagnostic as typed.
  await page.click('#file-list li[data-name="data/talk2.txt"]');
  await page.click('.cm-content');
  await page.keyboard.press('Control+Home');
  await page.keyboard.type('(ほん,壊れた行\n');
  await page.waitForFunction(() => /talk2\.txt:1: error/.test(document.querySelector('#diagnostics').textContent));
  assert.ok(await page.locator('#file-list li.has-error').count() > 0);
  if (SCREENSHOT) {
    await page.locator('.turn details summary').last().click();
    await page.screenshot({ path: SCREENSHOT });
  }

  // The page reloaded: the sample again, with the name it was told.
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
  assert.strictEqual(await page.evaluate(() => document.querySelectorAll('.turn').length), 0);
  const greeting = await say(page, '');
  assert.match(greeting, /ゆう/);

  // A zip holding the character's folder opens as the folder would.
  const files = {};
  const walk = (dir, prefix) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full, `${prefix}${entry.name}/`);
      else files[`${prefix}${entry.name}`] = fs.readFileSync(full);
    }
  };
  walk(path.join(__dirname, '..', '..', 'samples', 'shiori'), 'shiori/');
  await page.setInputFiles('#open-zip', { name: 'shiori.zip', mimeType: 'application/zip',
    buffer: Buffer.from(zipSync(files)) });
  // The zip is a source of its own, so the character meets the user for
  // the first time again.
  await page.waitForSelector('body[data-opened="shiori.zip"]');
  assert.match(await page.textContent('#status'), /栞/);
  assert.strictEqual(await page.locator('.turn').count(), 0);
  assert.match(await say(page, ''), /^いらっしゃいませ。……あ、はじめてのお客さまですね。/);

  assert.deepStrictEqual(outside, []);
  assert.deepStrictEqual(errors, []);
});
