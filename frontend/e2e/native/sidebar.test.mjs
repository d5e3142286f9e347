// The table of contents and the welcome screen in the real window, driven through
// WebKitWebDriver: the web view's own intersection observer, real scrolling of the document
// area, real clicks, and the recent files read from the real settings store.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Keys, launchQuillmere } from '../../../tests/functional/support/webdriver.mjs';
import { afterScrollSettles } from '../support/scroll.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;
const PAGE_URL = 'quillmere://app/index.html';

let folder;
const file = (name) => join(folder, name);
const paragraph = (n) =>
  `Paragraph ${n} of the text, long enough to fill a line or two. `.repeat(4);

// Forty sections of a screen or so each, and one long section of many screens.
function longDocument() {
  const parts = ['# Long document', '', paragraph(0), ''];
  for (let n = 1; n <= 40; n++) {
    parts.push(n === 5 ? '## Long section' : `## Section ${n}`, '');
    const paragraphs = n === 5 ? 60 : 6;
    for (let p = 1; p <= paragraphs; p++) parts.push(paragraph(p), '');
  }
  return parts.join('\n');
}

before(() => {
  assert.ok(exe, 'QUILLMERE_EXECUTABLE names the executable');
  folder = mkdtempSync(join(tmpdir(), 'quillmere-sidebar-'));
  writeFileSync(file('long.md'), longDocument());
  writeFileSync(file('short.md'), '# Short document\n\nOne line.\n');
});

after(() => {
  try {
    rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (error) {
    console.warn(`could not remove ${folder}: ${error.message}`);
  }
});

/** Scratch data folders whose settings store already holds `settings`. */
function environmentWith(settings) {
  const scratch = join(folder, `scratch-${Math.random().toString(36).slice(2)}`);
  const env = {
    XDG_DATA_HOME: join(scratch, 'data'),
    XDG_CACHE_HOME: join(scratch, 'cache'),
    XDG_CONFIG_HOME: join(scratch, 'config'),
  };
  for (const name of Object.keys(env)) mkdirSync(env[name], { recursive: true });
  const store = join(env.XDG_DATA_HOME, 'com.quillmere.app');
  mkdirSync(store, { recursive: true });
  const stored = { hasPromptedDefault: true, ...settings };
  const values = Object.fromEntries(Object.entries(stored).map(([k, v]) => [k, { value: v }]));
  writeFileSync(join(store, 'store.json'), JSON.stringify(values));
  return env;
}

// Page-side helpers; each is sent as its source, so it sees only its arguments.
const highlighted = () => document.querySelector('.w-64 a.text-white')?.textContent ?? null;
const activeTabTitle = () => document.querySelector('.tab-active')?.getAttribute('title') ?? null;
const welcomeShown = () =>
  document.querySelector('main h1')?.textContent === 'Welcome to Quillmere';
/** Puts the top of the heading with `id` `offset` pixels below the document area's top. */
const scrollHeadingTo = (id, offset) => {
  const area = document.querySelector('main > .overflow-y-auto');
  const heading = area.querySelector(`[id="${id}"]`);
  area.scrollTop += heading.getBoundingClientRect().top - area.getBoundingClientRect().top - offset;
  return true;
};
/** Resolves after `frames` painted frames, by which the observer has reported. */
const afterFrames = (frames, done) => {
  const step = (left) =>
    left === 0 ? setTimeout(() => done(true), 0) : requestAnimationFrame(() => step(left - 1));
  step(frames);
};

describe('the table of contents of a long document', () => {
  let app;
  const waitForHighlight = (text) =>
    app.waitFor(
      new Function(
        `return document.querySelector('.w-64 a.text-white')?.textContent === ${JSON.stringify(text)};`,
      ),
    );
  const scrollTo = async (id, offset) => {
    await app.execute(scrollHeadingTo, id, offset);
    await app.executeAsync(afterFrames, 4);
  };

  before(async () => {
    app = await launchQuillmere({ exe, args: [file('long.md')], env: environmentWith({}) });
    await app.waitFor(() => document.querySelectorAll('.w-64 a').length === 41, {
      timeout: 20000,
    });
  });
  after(async () => {
    if (app) assert.equal(await app.close(), 0);
  });

  it('lists every heading with its inset and highlights the one at the top', async () => {
    const entries = await app.execute(() =>
      [...document.querySelectorAll('.w-64 a')].map((a) => [a.textContent, a.style.paddingLeft]),
    );
    assert.deepEqual(entries.slice(0, 3), [
      ['Long document', '8px'],
      ['Section 1', '20px'],
      ['Section 2', '20px'],
    ]);
    await waitForHighlight('Long document');
  });

  it('moves the highlight to the first heading in the top fifth and keeps it through a long section', async () => {
    const height = await app.execute(
      () => document.querySelector('main > .overflow-y-auto').clientHeight,
    );
    await scrollTo('section-3', 20);
    await waitForHighlight('Section 3');
    await scrollTo('long-section', 10);
    await waitForHighlight('Long section');
    // Deep inside the long section: no heading in the band, the highlight stays.
    for (const depth of [1, 3, 6]) {
      await scrollTo('long-section', -depth * height);
      assert.equal(await app.execute(highlighted), 'Long section');
    }
    // The next heading enters the top fifth.
    await scrollTo('section-6', 30);
    await waitForHighlight('Section 6');
    // Scrolling back up, an earlier heading takes the highlight as soon as it enters.
    await scrollTo('section-4', 30);
    await waitForHighlight('Section 4');
  });

  it('highlights a clicked entry at once and scrolls its heading to the top', async () => {
    await scrollTo('section-1', 10);
    await waitForHighlight('Section 1');
    // Clicked and read in one script, so that no report of the scroll can come between.
    const [atOnce, moved] = await app.execute(() => {
      const area = document.querySelector('main > .overflow-y-auto');
      const before = area.scrollTop;
      document.querySelector('.w-64 a[href="#section-20"]').click();
      const entry = document.querySelector('.w-64 a.text-white');
      return [entry?.textContent ?? null, area.scrollTop !== before];
    });
    assert.deepEqual([atOnce, moved], ['Section 20', false], 'highlighted before the scroll moves');
    await app.waitFor(() => {
      const area = document.querySelector('main > .overflow-y-auto');
      const heading = area.querySelector('#section-20');
      return Math.abs(heading.getBoundingClientRect().top - area.getBoundingClientRect().top) < 2;
    });
    await app.executeAsync(afterFrames, 4);
    assert.equal(await app.execute(highlighted), 'Section 20');
    assert.equal(await app.url(), PAGE_URL, 'no fragment, no navigation');
  });

  it('still moves the highlight after typing in the search bar', async () => {
    await app.pressKeys(Keys.CONTROL, 'f');
    await app.waitFor(() => document.activeElement?.placeholder === 'Find in document...');
    const field = await app.findElement('input[placeholder="Find in document..."]');
    await app.sendKeys(field, 'line or');
    await app.waitFor(() => document.querySelectorAll('.markdown-body mark').length > 100);
    // Let the smooth scroll to the first match end before scrolling on.
    await app.executeAsync(afterScrollSettles);
    // The marks put new heading elements in place; the observer must watch those.
    await scrollTo('section-30', 20);
    await waitForHighlight('Section 30');
    await scrollTo('section-12', 20);
    await waitForHighlight('Section 12');
    await app.sendKeys(field, Keys.ESCAPE);
    await app.waitFor(() => document.querySelector('.markdown-body mark') === null);
    await app.executeAsync(afterScrollSettles);
    await scrollTo('section-14', 20);
    await waitForHighlight('Section 14');
  });

  it('starts with no highlight when the sidebar is shown again, until the observer reports', async () => {
    const height = await app.execute(
      () => document.querySelector('main > .overflow-y-auto').clientHeight,
    );
    await scrollTo('long-section', 10);
    await waitForHighlight('Long section');
    await app.pressKeys(Keys.CONTROL, 'b');
    await app.waitFor(() => document.querySelector('.w-64') === null);
    // Shown again deep inside the long section: the first batch finds no heading in the band.
    await scrollTo('long-section', -3 * height);
    await app.pressKeys(Keys.CONTROL, 'b');
    await app.waitFor(() => document.querySelectorAll('.w-64 a').length === 41);
    await app.executeAsync(afterFrames, 4);
    assert.equal(await app.execute(highlighted), null);
    await scrollTo('section-7', 20);
    await waitForHighlight('Section 7');
  });
});

describe('the welcome screen', () => {
  let app;
  before(async () => {
    const env = environmentWith({ recentFiles: [file('short.md'), file('gone.md'), 42] });
    app = await launchQuillmere({ exe, env });
    await app.waitFor(welcomeShown, { timeout: 20000 });
  });
  after(async () => {
    if (app) assert.equal(await app.close(), 0);
  });

  it('shows at start beside an empty table of contents, and lists the stored recent files', async () => {
    assert.equal(
      await app.execute(() => document.querySelector('.w-64')?.textContent),
      'No headings found in this document.',
    );
    await app.waitFor(() => document.querySelectorAll('main .cursor-pointer').length === 2);
    const rows = await app.execute(() =>
      [...document.querySelectorAll('main .cursor-pointer [title]')].map((text) => [
        text.firstElementChild.textContent,
        text.title,
      ]),
    );
    assert.deepEqual(rows, [
      ['short.md', file('short.md')],
      ['gone.md', file('gone.md')],
    ]);
  });

  it('opens the document of a clicked row, and a row whose file is gone opens nothing', async () => {
    const gone = await app.findElement('main .cursor-pointer:nth-child(2)');
    await app.request('POST', `/element/${gone}/click`, {});
    await app.executeAsync(afterFrames, 4);
    assert.equal(await app.execute(welcomeShown), true);
    const row = await app.findElement('main .cursor-pointer');
    await app.request('POST', `/element/${row}/click`, {});
    await app.waitFor(
      () => document.querySelector('.markdown-body h1')?.textContent === 'Short document',
    );
    assert.equal(await app.execute(activeTabTitle), file('short.md'));
    await app.waitFor(() => document.querySelector('.w-64 a')?.textContent === 'Short document');
  });

  it('shows again after the last tab is closed', async () => {
    await app.pressKeys(Keys.CONTROL, 'w');
    await app.waitFor(welcomeShown);
    assert.equal(await app.execute(activeTabTitle), null);
    assert.equal(
      await app.execute(() => document.querySelector('.w-64')?.textContent),
      'No headings found in this document.',
    );
    assert.equal(
      await app.execute(() => document.querySelector('main .cursor-pointer [title]').title),
      file('short.md'),
    );
  });
});
