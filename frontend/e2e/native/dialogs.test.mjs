// End-to-end tests of the two dialogs in the real window: the start-up prompt across restarts,
// the About box's registration as the desktop then sees it, and its document statistics.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  realpathSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchQuillmere } from '../../../tests/functional/support/webdriver.mjs';
import { clickAtPoint } from '../support/pointer.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;
let scratch;

before(() => {
  assert.ok(exe, 'QUILLMERE_EXECUTABLE names the executable');
  scratch = mkdtempSync(join(tmpdir(), 'quillmere-dialogs-'));
});

after(() => {
  try {
    rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (error) {
    console.warn(`could not remove ${scratch}: ${error.message}`);
  }
});

/** A user of their own: data and config folders that outlive one launch. */
function newUser(name) {
  const home = join(scratch, name);
  const env = {
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    QUILLMERE_OPEN_LOG: join(home, 'opened.log'),
    MESA_SHADER_CACHE_DISABLE: 'true',
  };
  for (const folder of [env.XDG_DATA_HOME, env.XDG_CACHE_HOME, env.XDG_CONFIG_HOME]) {
    mkdirSync(folder, { recursive: true });
  }
  return env;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const promptShown = () => document.querySelector('div.w-\\[380px\\]') !== null;

/** Clicks the button whose text is `text`, as the user would. */
async function clickButton(app, text) {
  const id = await app.execute((wanted) => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent === wanted);
    if (button) button.dataset.e2e = wanted;
    return button !== undefined;
  }, text);
  assert.ok(id, `a button reads ${text}`);
  const element = await app.findElement(`button[data-e2e="${text}"]`);
  await app.request('POST', `/element/${element}/click`, {});
}

describe('the default-app prompt', () => {
  it('shows at first start and stays away after "Don\'t show again" + "Not now"', async () => {
    const env = newUser('prompted');
    let app = await launchQuillmere({ exe, env });
    try {
      await app.waitFor(promptShown, { timeout: 20000 });
      // The theme goes dark beneath the prompt, so the next start shows when settings are read.
      await app.execute(() =>
        document.querySelector('button[title="Toggle Theme (Ctrl+Shift+T)"]').click(),
      );
      const box = await app.findElement('label input[type="checkbox"]');
      await app.request('POST', `/element/${box}/click`, {});
      await app.waitFor(() => document.querySelector('label input').checked);
      await clickButton(app, 'Not now');
      await app.waitFor(() => !document.querySelector('div.w-\\[380px\\]'));
      const store = join(env.XDG_DATA_HOME, 'com.quillmere.app', 'store.json');
      for (let i = 0; i < 50 && !readFileSync(store, 'utf8').includes('hasPromptedDefault'); i++) {
        await sleep(100);
      }
      assert.deepEqual(JSON.parse(readFileSync(store, 'utf8')).hasPromptedDefault, {
        value: true,
      });
    } finally {
      assert.equal(await app.close(), 0);
    }

    app = await launchQuillmere({ exe, env });
    try {
      await app.waitFor(() => document.documentElement.dataset.theme === 'dark', {
        timeout: 20000,
      });
      for (let i = 0; i < 10; i++) {
        assert.equal(await app.execute(promptShown), false);
        await sleep(100);
      }
    } finally {
      assert.equal(await app.close(), 0);
    }
  });

  it('returns at the next start after "Not now" alone', async () => {
    const env = newUser('not-now');
    for (let start = 0; start < 2; start++) {
      const app = await launchQuillmere({ exe, env });
      try {
        await app.waitFor(promptShown, { timeout: 20000 });
        await clickButton(app, 'Not now');
        await app.waitFor(() => !document.querySelector('div.w-\\[380px\\]'));
      } finally {
        assert.equal(await app.close(), 0);
      }
    }
  });
});

describe('the About box', () => {
  let app;
  let env;
  let documentPath;
  before(async () => {
    // A locale that groups digits: the statistics show the web view's default grouping.
    env = { ...newUser('about'), LANG: 'en_US.UTF-8', LC_ALL: 'en_US.UTF-8' };
    documentPath = join(scratch, 'notes.md');
    writeFileSync(documentPath, '# Notes\n\nHello 世界 and café 3.14\n');
    app = await launchQuillmere({ exe, env, args: [documentPath] });
    await app.waitFor(() => document.querySelector('.markdown-body h1') !== null, {
      timeout: 20000,
    });
    await app.waitFor(promptShown);
    await clickButton(app, 'Not now');
    const about = await app.findElement('button[title="About Quillmere"]');
    await app.request('POST', `/element/${about}/click`, {});
    await app.waitFor(() => document.querySelector('div.w-\\[360px\\]') !== null);
  });
  after(async () => {
    if (app) assert.equal(await app.close(), 0);
  });

  it('dims the whole window and centres its card', async () => {
    const layout = await app.execute(() => {
      const backdrop = document.querySelector('div.fixed.inset-0');
      const card = backdrop.firstElementChild.getBoundingClientRect();
      const whole = backdrop.getBoundingClientRect();
      return {
        position: getComputedStyle(backdrop).position,
        dimmed: getComputedStyle(backdrop).backgroundColor,
        covers: whole.left === 0 && whole.top === 0 && whole.width === innerWidth,
        fullHeight: whole.height === innerHeight,
        centred: Math.abs(card.left + card.width / 2 - innerWidth / 2) < 1,
        width: card.width,
      };
    });
    assert.deepEqual(layout, {
      position: 'fixed',
      dimmed: 'oklab(0 0 0 / 0.4)',
      covers: true,
      fullHeight: true,
      centred: true,
      width: 360,
    });
  });

  const statsRows = () =>
    [...document.querySelectorAll('div.w-\\[360px\\] div.space-y-1\\.5 > div.flex')]
      .map((row) => [...row.querySelectorAll('span')].map((s) => s.textContent).join(' '))
      .slice(0, -2);

  it('shows the statistics of the open document, and follows a change on disk', async () => {
    assert.deepEqual(await app.execute(statsRows), [
      'Words 8',
      'Chinese 2 chars',
      'English 6 words',
      'Characters 24',
      'Lines 4',
      'Tokens (est.) ~11',
    ]);
    writeFileSync(documentPath, `${'word '.repeat(1234)}\n`);
    await app.waitFor(
      () => document.querySelector('div.w-\\[360px\\] span + span')?.textContent !== '8',
    );
    // Grouped as the web view's locale groups digits.
    const [words, chars, tokens] = await app.execute(() =>
      [1234, 4936, 1645].map((n) => n.toLocaleString()),
    );
    assert.equal(words, '1,234');
    assert.deepEqual(await app.execute(statsRows), [
      `Words ${words}`,
      `English ${words} words`,
      `Characters ${chars}`,
      'Lines 2',
      `Tokens (est.) ~${tokens}`,
    ]);
  });

  it('opens the website through the system launcher and keeps the page', async () => {
    const link = await app.findElement('div.w-\\[360px\\] a');
    await app.request('POST', `/element/${link}/click`, {});
    const log = env.QUILLMERE_OPEN_LOG;
    for (let i = 0; i < 50 && !existsSync(log); i++) await sleep(100);
    assert.match(readFileSync(log, 'utf8'), /^https:\/\/quillmere\.app$/m);
    assert.equal(await app.url(), 'quillmere://app/index.html');
  });

  it("makes the program the desktop's default Markdown reader", async () => {
    const button = await app.findElement('div.w-\\[360px\\] button.w-full');
    assert.equal(
      await app.execute(
        () => document.querySelector('div.w-\\[360px\\] button.w-full').textContent,
      ),
      'Set Quillmere as default .md handler',
    );
    await app.request('POST', `/element/${button}/click`, {});
    await app.waitFor(() => {
      const b = document.querySelector('div.w-\\[360px\\] button.w-full');
      return b.textContent === 'Set as default ✓' && b.disabled;
    });
    const ask = (...args) =>
      execFileSync('xdg-mime', ['query', 'default', ...args], {
        env: { ...process.env, ...env },
        encoding: 'utf8',
      }).trim();
    assert.equal(ask('text/markdown'), 'com.quillmere.app.desktop');
    assert.equal(ask('text/x-markdown'), 'com.quillmere.app.desktop');
    const entry = readFileSync(
      join(env.XDG_DATA_HOME, 'applications', 'com.quillmere.app.desktop'),
      'utf8',
    );
    // The desktop starts the very executable that is running, with the chosen file.
    const exec = entry.split('\n').find((line) => line.startsWith('Exec='));
    assert.equal(exec, `Exec=${realpathSync(exe)} %f`);
  });

  it('closes on a click on the dimmed area, not on one inside the card', async () => {
    const card = await app.findElement('div.w-\\[360px\\] h2');
    await app.request('POST', `/element/${card}/click`, {});
    assert.equal(
      await app.execute(() => document.querySelector('div.w-\\[360px\\]') !== null),
      true,
    );
    await clickAtPoint(app, 20, 300);
    await app.waitFor(() => document.querySelector('div.w-\\[360px\\]') === null);
  });
});
