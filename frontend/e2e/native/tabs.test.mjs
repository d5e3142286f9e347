// Several documents in tabs of the real window, with real files and the real watcher.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchQuillmere } from '../../../tests/functional/support/webdriver.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;
let folder;
let app;
const file = (name) => join(folder, name);

const headingIs = (text) =>
  new Function(
    `return document.querySelector('.markdown-body h1')?.textContent === ${JSON.stringify(text)};`,
  );

async function open(path) {
  await app.execute((p) => window.__QUILLMERE_EVENT__('file-association-open', p), path);
  await app.waitFor(
    new Function(
      `return document.querySelector('.tab-active')?.title === ${JSON.stringify(path)};`,
    ),
  );
}

async function clickTab(path) {
  const tab = await app.findElement(`[title="${path}"]`);
  await app.request('POST', `/element/${tab}/click`, {});
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'quillmere-tabs-'));
  writeFileSync(file('front.md'), '# Front\n');
  writeFileSync(file('behind.md'), '# Behind\n');
  app = await launchQuillmere({ exe, args: [file('behind.md')] });
  await app.waitFor(headingIs('Behind'), { timeout: 20000 });
});

after(async () => {
  if (app) assert.equal(await app.close(), 0);
  rmSync(folder, { recursive: true, force: true });
});

describe('a document changed on disk while its tab is behind another', () => {
  it('shows its new text when its tab comes to the front', async () => {
    await open(file('front.md'));
    await app.waitFor(headingIs('Front'));
    writeFileSync(file('behind.md'), '# Behind, changed\n');
    // Time for a notice, had there been one: only the front tab's file is watched.
    await new Promise((resolve) => setTimeout(resolve, 500));
    await clickTab(file('behind.md'));
    await app.waitFor(headingIs('Behind, changed'));
  });
});
