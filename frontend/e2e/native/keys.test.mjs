// Shortcuts pressed as real keys in the real window: through the X server (XTEST), and through
// WebDriver's key actions, which the web view also receives as toolkit key events.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Keys, launchQuillmere } from '../../../tests/functional/support/webdriver.mjs';
import { sendHostEvent } from '../support/drop.mjs';
import { scratchEnvironment } from '../support/scratch.mjs';
import { pressRealKeys } from '../support/realKeys.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;
let folder;
let app;
const file = (name) => join(folder, name);
const activeTab = () => document.querySelector('.tab-active')?.getAttribute('title') ?? null;

async function waitForActive(path) {
  await app.waitFor(
    new Function(
      `return document.querySelector('.tab-active')?.title === ${JSON.stringify(path)};`,
    ),
  );
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'quillmere-keys-'));
  for (const name of ['a', 'b', 'c']) writeFileSync(file(`${name}.md`), `# Document ${name}\n`);
  // A returning user's own data folders: the default-app prompt does not cover the page.
  app = await launchQuillmere({
    exe,
    args: [file('a.md')],
    env: scratchEnvironment(join(folder, 'scratch')),
  });
  await app.waitFor(() => document.querySelector('.markdown-body h1') !== null, {
    timeout: 20000,
  });
  for (const name of ['b', 'c']) {
    await sendHostEvent(app, 'file-association-open', file(`${name}.md`));
    await waitForActive(file(`${name}.md`));
  }
});

after(async () => {
  if (app) assert.equal(await app.close(), 0);
  rmSync(folder, { recursive: true, force: true });
});

describe('Ctrl+Shift+Tab, which the web view reports with an unidentified key value', () => {
  it('moves to the tab on the left when pressed on the keyboard', async () => {
    assert.equal(await app.execute(activeTab), file('c.md'));
    pressRealKeys(app.pid, 'Control_L+Shift_L+Tab');
    await waitForActive(file('b.md'));
  });

  it('moves to the tab on the left when pressed through WebDriver, and wraps', async () => {
    await app.pressKeys(Keys.CONTROL, Keys.SHIFT, Keys.TAB);
    await waitForActive(file('a.md'));
    await app.pressKeys(Keys.CONTROL, Keys.SHIFT, Keys.TAB);
    await waitForActive(file('c.md'));
  });

  it('leaves Ctrl+Tab moving right', async () => {
    pressRealKeys(app.pid, 'Control_L+Tab');
    await waitForActive(file('a.md'));
  });
});

describe('Ctrl+F', () => {
  const fieldFocused = () =>
    document.activeElement?.getAttribute('placeholder') === 'Find in document...';

  it('opens the search bar with the focus in its field', async () => {
    pressRealKeys(app.pid, 'Control_L+f');
    await app.waitFor(fieldFocused);
  });

  it('puts the focus back into the field of an open bar', async () => {
    const heading = await app.findElement('.markdown-body h1');
    await app.request('POST', `/element/${heading}/click`, {});
    await app.waitFor(() => document.activeElement === document.body);
    pressRealKeys(app.pid, 'Control_L+f');
    await app.waitFor(fieldFocused);
    pressRealKeys(app.pid, 'n', 'e', 'w');
    await app.waitFor(
      () => document.querySelector('input[placeholder="Find in document..."]')?.value === 'new',
    );
  });
});
