// The document view and the search bar of the built page in a real browser.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { emitEvent, hostCalls, launchBrowser, openPage } from '../support/browser.mjs';

const DOC = [
  '# Über uns',
  '',
  'A cat, a Cat and a CAT sat on the mat with a &amp; b < c.',
  '',
  '- first',
  '  - second',
  '    - third',
  '- [ ] a task',
  '',
  '1. one',
  '2. two',
  '',
  '[web](https://example.com/page) [other](other%20notes.md) [heading](#über-uns) [text](notes.txt) [upper](HTTP://example.com)',
  '',
  '![local](pictures/a%20b.png) ![remote](https://example.com/x.png)',
  '',
  ...Array.from({ length: 80 }, (_, i) => `Filler paragraph ${i} to make the document scroll.\n`),
  '',
  'The last cat.',
  '',
  ...Array.from({ length: 40 }, (_, i) => `Closing paragraph ${i}.\n`),
  '',
].join('\n');

const files = { '/docs/main.md': DOC, '/docs/other notes.md': '# Other\n\nthe other cat\n' };

let env;
before(async () => {
  env = await launchBrowser();
});
after(async () => {
  await env.close();
});

async function openMain() {
  const opened = await openPage(env, { files, initialFile: '/docs/main.md' });
  await opened.page.waitForSelector('.markdown-body h1');
  return opened;
}

const counter = (page) => page.locator('main span.min-w-\\[40px\\]').textContent();
const marks = (page) =>
  page
    .locator('.markdown-body mark')
    .evaluateAll((all) =>
      all.map((m) => [m.dataset.search, m.textContent, getComputedStyle(m).backgroundColor]),
    );
const ORANGE = 'rgb(249, 115, 22)';
const AMBER = 'rgb(251, 191, 36)';

describe('search', () => {
  it('marks as the query is typed and moves with Enter, Shift+Enter and the buttons', async () => {
    const { page } = await openMain();
    await page.keyboard.press('Control+f');
    const field = page.getByPlaceholder('Find in document...');
    assert.ok(await field.evaluate((input) => input === document.activeElement));
    await page.keyboard.type('cat');
    assert.equal(await counter(page), '1/4');
    assert.deepEqual(await marks(page), [
      ['1', 'cat', ORANGE],
      ['2', 'Cat', AMBER],
      ['3', 'CAT', AMBER],
      ['4', 'cat', AMBER],
    ]);
    await page.keyboard.press('Shift+Enter');
    assert.equal(await counter(page), '4/4');
    // The last match lies far below: the smooth scroll brings it to the middle of the view
    // (give or take the images above it, which settle their size as they fail to load).
    await page.waitForFunction(() => {
      const mark = document.querySelector('mark[data-search="4"]').getBoundingClientRect();
      return Math.abs(mark.top + mark.height / 2 - (40 + (window.innerHeight - 40) / 2)) < 100;
    });
    await page.keyboard.press('Enter');
    assert.equal(await counter(page), '1/4');
    await page.locator('main button:has(svg.lucide-chevron-down)').click();
    assert.equal(await counter(page), '2/4');
    await page.locator('main button:has(svg.lucide-chevron-up)').click();
    assert.equal(await counter(page), '1/4');
  });

  it('Match Case makes the marking case-sensitive', async () => {
    const { page } = await openMain();
    await page.keyboard.press('Control+f');
    await page.keyboard.type('Cat');
    assert.equal(await counter(page), '1/4');
    await page.getByTitle('Match Case').click();
    assert.equal(await counter(page), '1/1');
    assert.deepEqual(
      (await marks(page)).map((m) => m[1]),
      ['Cat'],
    );
  });

  it('a current match beyond a lowered count falls back to the last match', async () => {
    const { page } = await openMain();
    await page.keyboard.press('Control+f');
    await page.keyboard.type('cat');
    await page.keyboard.press('Shift+Enter');
    assert.equal(await counter(page), '4/4');
    await page.keyboard.type(',');
    assert.equal(await counter(page), '1/1');
  });

  it('finds "&" and "<" as the reader sees them', async () => {
    const { page } = await openMain();
    await page.keyboard.press('Control+f');
    await page.keyboard.type('& b < c');
    assert.equal(await counter(page), '1/1');
    assert.deepEqual(
      (await marks(page)).map((m) => m[1]),
      ['& b < c'],
    );
  });

  it('the toolbar button hides the bar but keeps the marks; Escape clears them', async () => {
    const { page } = await openMain();
    await page.keyboard.press('Control+f');
    await page.keyboard.type('mat');
    await page.getByTitle('Search (Ctrl+F)').click();
    assert.equal(await page.getByPlaceholder('Find in document...').count(), 0);
    assert.equal((await marks(page)).length, 1);
    await page.getByTitle('Search (Ctrl+F)').click();
    assert.equal(await page.getByPlaceholder('Find in document...').inputValue(), 'mat');
    await page.getByPlaceholder('Find in document...').press('Escape');
    assert.equal(await page.getByPlaceholder('Find in document...').count(), 0);
    assert.equal((await marks(page)).length, 0);
  });
});

describe('document content', () => {
  it('is kept when only the layout or the search changes', async () => {
    const { page } = await openMain();
    const tag = () =>
      page.evaluate(() => document.querySelector('.markdown-body h1').dataset.probe);
    await page.evaluate(() => (document.querySelector('.markdown-body h1').dataset.probe = 'kept'));
    await page.keyboard.press('Control+b');
    await page.keyboard.press('Control+=');
    await page.keyboard.press('Control+Shift+T');
    await page.keyboard.press('Control+f');
    assert.equal(await tag(), 'kept');
    // The marks go into the elements shown, not into new ones.
    await page.keyboard.type('uns');
    await page.waitForSelector('.markdown-body h1 mark');
    assert.equal(await tag(), 'kept');
  });

  it('shows list markers by depth, numbers, and task items without a bullet', async () => {
    const { page } = await openMain();
    const styles = await page
      .locator('.markdown-body li')
      .evaluateAll((items) => items.slice(0, 6).map((li) => getComputedStyle(li).listStyleType));
    assert.deepEqual(styles, ['disc', 'circle', 'square', 'none', 'decimal', 'decimal']);
  });

  it('points local images at the local-file URL of the resolved path', async () => {
    const { page } = await openMain();
    const sources = await page
      .locator('.markdown-body img')
      .evaluateAll((images) => images.map((image) => image.getAttribute('src')));
    assert.deepEqual(sources, [
      'quillmere://localfile/' + encodeURIComponent('/docs/pictures/a b.png'),
      'https://example.com/x.png',
    ]);
  });
});

describe('links', () => {
  async function clickLink(page, text) {
    const before = page.url();
    await page.locator('.markdown-body a', { hasText: text }).click();
    await page.waitForTimeout(100);
    assert.equal(page.url(), before, 'the window stays on the page');
  }

  it('hands a web link to the shell', async () => {
    const { page } = await openMain();
    await clickLink(page, 'web');
    assert.deepEqual(await hostCalls(page, ['plugin:shell|open', 'plugin:opener|open_url']), [
      { name: 'plugin:shell|open', args: { path: 'https://example.com/page' } },
    ]);
  });

  it('opens a relative link to a Markdown file in a tab', async () => {
    const { page } = await openMain();
    await clickLink(page, 'other');
    await page.waitForSelector('[title="/docs/other notes.md"].tab-active');
    assert.equal(await page.locator('.markdown-body h1').textContent(), 'Other');
  });

  it('scrolls to a heading whose id has non-ASCII letters', async () => {
    const { page } = await openMain();
    await page.locator('main > div.overflow-y-auto').evaluate((area) => (area.scrollTop = 1000));
    await clickLink(page, 'heading');
    await page.waitForFunction(() => {
      const area = document.querySelector('main > div.overflow-y-auto').getBoundingClientRect();
      const heading = document.querySelector('.markdown-body h1').getBoundingClientRect();
      return Math.abs(heading.top - area.top) < 2;
    });
  });

  it('does nothing for other links', async () => {
    const { page } = await openMain();
    await clickLink(page, 'text');
    await clickLink(page, 'upper');
    assert.equal(await page.locator('[title="/docs/main.md"]').count(), 1);
    assert.deepEqual(await hostCalls(page, ['plugin:shell|open', 'read_file']), [
      { name: 'read_file', args: { path: '/docs/main.md' } },
    ]);
  });
});

describe('opening', () => {
  it('opens the dialog on Ctrl+O and a drop of a Markdown file', async () => {
    const { page } = await openPage(env, {
      files,
      dialogAnswer: { path: '/docs/main.md', content: '' },
    });
    await page.keyboard.press('Control+o');
    await page.waitForSelector('[title="/docs/main.md"]');
    await emitEvent(page, 'drag-drop', {
      type: 'drop',
      paths: ['/docs/other notes.md'],
      position: { x: 10, y: 10 },
    });
    await page.waitForSelector('[title="/docs/other notes.md"].tab-active');
  });
});
