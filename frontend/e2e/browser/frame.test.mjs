// The window frame of the built page in a real browser: top bar, tabs, toolbar, themes.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { emitEvent, hostCalls, launchBrowser, openPage } from '../support/browser.mjs';

const files = Object.fromEntries(
  Array.from({ length: 16 }, (_, i) => [`/docs/note-${i}.md`, `# Note ${i}\n\ntext ${i}\n`]),
);
files['/docs/a-very-long-file-name-that-does-not-fit-into-one-tab.md'] = '# Long\n';

let env;
before(async () => {
  env = await launchBrowser();
});
after(async () => {
  await env.close();
});

async function openDocuments(page, paths) {
  for (const path of paths) {
    await emitEvent(page, 'file-association-open', path);
    await page.waitForSelector(`[title="${path}"]`);
  }
  await page.waitForFunction(() => document.querySelector('.markdown-body h1') !== null);
}

const box = (page, selector) => page.locator(selector).first().boundingBox();
const TOP_BAR = '#root > div > div:first-child';
const TOOLBAR = `${TOP_BAR} > div:last-child`;
const TAB = (path) => `${TOP_BAR} [title="${path}"]`;

describe('top bar', () => {
  it('holds the toolbar at the left while no tab is open, at the right end once one is', async () => {
    const { page } = await openPage(env, { files });
    const separators = page.locator(`${TOP_BAR} > div.w-px`);
    assert.equal(await separators.count(), 2);
    const [first, second] = [
      await separators.nth(0).boundingBox(),
      await separators.nth(1).boundingBox(),
    ];
    assert.equal(second.x, first.x + first.width, 'the two separators stand side by side');
    const toolbarBefore = await box(page, TOOLBAR);
    assert.equal(toolbarBefore.x, second.x + second.width);

    await openDocuments(page, ['/docs/note-0.md']);
    const toolbarAfter = await box(page, TOOLBAR);
    assert.equal(Math.round(toolbarAfter.x + toolbarAfter.width), 1200);
  });

  it('uses the class lists and the icons of the frame', async () => {
    const { page } = await openPage(env, { files });
    await openDocuments(page, ['/docs/note-0.md']);
    const classOf = (selector) => page.locator(selector).first().getAttribute('class');
    assert.equal(
      await classOf('#root > div'),
      'flex flex-col h-screen bg-[var(--bg-color)] text-[var(--text-color)] overflow-hidden',
    );
    assert.equal(
      await classOf(TOP_BAR),
      'flex items-center h-10 bg-[var(--tab-bar-bg)] border-b border-[var(--border-color)] no-print shrink-0',
    );
    assert.equal(await classOf('main'), 'flex-1 relative overflow-hidden flex flex-col');
    assert.equal(await classOf('main > div'), 'flex-1 overflow-y-auto w-full relative');
    assert.equal(await classOf('main > div > div'), 'p-8 max-w-4xl mx-auto pb-32');
    const titles = await page
      .locator(`${TOOLBAR} button`)
      .evaluateAll((buttons) =>
        buttons.map((b) => [
          b.title,
          b.querySelector('svg')?.getAttribute('class') ?? '',
          b.querySelector('svg')?.getAttribute('width') ?? '',
        ]),
      );
    assert.deepEqual(titles, [
      ['Open File (Ctrl+O)', 'lucide lucide-folder-open', '16'],
      ['Search (Ctrl+F)', 'lucide lucide-search', '16'],
      ['Decrease Font Size (Ctrl+-)', 'lucide lucide-zoom-out', '14'],
      ['Reset Font Size (Ctrl+0)', '', ''],
      ['Increase Font Size (Ctrl+=)', 'lucide lucide-zoom-in', '14'],
      ['Toggle Theme (Ctrl+Shift+T)', 'lucide lucide-moon', '16'],
      ['About Quillmere', 'lucide lucide-info', '16'],
    ]);
  });

  it('the font-size buttons step by 2 within 12 to 28 and label the size', async () => {
    const { page } = await openPage(env, { files });
    const reset = page.getByTitle('Reset Font Size (Ctrl+0)');
    for (let i = 0; i < 4; i++) await page.getByTitle('Decrease Font Size (Ctrl+-)').click();
    assert.equal(await reset.textContent(), '12px');
    for (let i = 0; i < 10; i++) await page.getByTitle('Increase Font Size (Ctrl+=)').click();
    assert.equal(await reset.textContent(), '28px');
    assert.equal(
      await page.evaluate(() =>
        document.documentElement.style.getPropertyValue('--base-font-size'),
      ),
      '28px',
    );
    await reset.click();
    assert.equal(await reset.textContent(), '16px');
  });
});

describe('tab strip', () => {
  it('cuts a long name with an ellipsis inside 200px and shows the path as tooltip', async () => {
    const { page } = await openPage(env, { files });
    const path = '/docs/a-very-long-file-name-that-does-not-fit-into-one-tab.md';
    await openDocuments(page, [path]);
    const tab = page.locator(TAB(path));
    assert.equal((await tab.boundingBox()).width, 200);
    const name = tab.locator('span');
    assert.ok(await name.evaluate((span) => span.scrollWidth > span.clientWidth));
    assert.equal(await name.evaluate((span) => getComputedStyle(span).textOverflow), 'ellipsis');
  });

  it('turns the mouse wheel into sideways scrolling', async () => {
    const { page } = await openPage(env, { files });
    await openDocuments(page, Object.keys(files).slice(0, 12));
    const strip = page.locator(`${TOP_BAR} > div.flex-1`);
    const before = await strip.evaluate((element) => element.scrollLeft);
    const { x, y } = await strip.boundingBox();
    await page.mouse.move(x + 50, y + 10);
    await page.mouse.wheel(0, 120);
    await page.waitForFunction(
      (start) => document.querySelector('.tab-scroll-hide').scrollLeft > start,
      before,
    );
    assert.equal(await strip.evaluate((element) => element.scrollLeft), before + 120);
  });

  it('the middle button and the close button close a tab without activating it', async () => {
    const { page } = await openPage(env, { files });
    const [a, b, c] = ['/docs/note-0.md', '/docs/note-1.md', '/docs/note-2.md'];
    await openDocuments(page, [a, b, c]);
    const activeTitle = () => page.locator(`${TOP_BAR} .tab-active`).getAttribute('title');
    assert.equal(await activeTitle(), c);

    await page.locator(TAB(a)).click({ button: 'middle' });
    assert.equal(await page.locator(TAB(a)).count(), 0);
    assert.equal(await activeTitle(), c);

    await page.locator(TAB(b)).hover();
    await page.locator(`${TAB(b)} button`).click();
    assert.equal(await page.locator(TAB(b)).count(), 0);
    assert.equal(await activeTitle(), c);

    await page.locator(`${TAB(c)} button`).click();
    assert.equal(await page.locator(`${TOP_BAR} > div.flex-1`).count(), 0, 'no strip without tabs');
  });

  it('a click activates a tab and the classes follow', async () => {
    const { page } = await openPage(env, { files });
    const [a, b] = ['/docs/note-0.md', '/docs/note-1.md'];
    await openDocuments(page, [a, b]);
    await page.locator(TAB(a)).click();
    const base =
      'group flex items-center gap-1.5 px-3 h-9 min-w-[100px] max-w-[200px] cursor-pointer select-none border-r border-[var(--border-color)] text-sm shrink-0 transition-colors';
    assert.equal(
      await page.locator(TAB(a)).getAttribute('class'),
      `${base} bg-[var(--bg-color)] text-[var(--text-color)] tab-active`,
    );
    assert.equal(
      await page.locator(TAB(b)).getAttribute('class'),
      `${base} bg-[var(--tab-bg)] text-[var(--text-color)] opacity-60 hover:opacity-90 hover:bg-[var(--tab-hover)]`,
    );
    assert.equal(await page.locator('.markdown-body h1').textContent(), 'Note 0');
    const watches = (await hostCalls(page, ['watch_file'])).map((call) => call.args.path);
    assert.equal(watches.at(-1), a);
  });
});

describe('themes', () => {
  const colours = (page) =>
    page.evaluate(() => {
      const style = (element) => getComputedStyle(element);
      return {
        body: style(document.body).backgroundColor,
        text: style(document.querySelector('.markdown-body')).color,
        topBar: style(document.querySelector('#root > div > div')).backgroundColor,
        activeTabLine: style(document.querySelector('.tab-active')).boxShadow,
        code: style(document.querySelector('.markdown-body pre')).backgroundColor,
        token: style(document.querySelector('.markdown-body .hljs-keyword')).color,
      };
    });

  it('switches every colour between the light and the dark set', async () => {
    const doc = '# Title\n\n```js\nconst x = 1;\n```\n';
    const { page } = await openPage(env, {
      files: { '/t.md': doc },
      initialFile: '/t.md',
    });
    await page.waitForSelector('.markdown-body .hljs-keyword');
    assert.deepEqual(await colours(page), {
      body: 'rgb(255, 255, 255)',
      text: 'rgb(26, 26, 46)',
      topBar: 'rgb(232, 232, 232)',
      activeTabLine: 'rgb(37, 99, 235) 0px -2px 0px 0px inset',
      code: 'rgb(248, 248, 248)',
      token: 'rgb(215, 58, 73)',
    });
    await page.keyboard.press('Control+Shift+T');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'dark');
    assert.deepEqual(await colours(page), {
      body: 'rgb(30, 30, 46)',
      text: 'rgb(205, 214, 244)',
      topBar: 'rgb(17, 17, 27)',
      activeTabLine: 'rgb(137, 180, 250) 0px -2px 0px 0px inset',
      code: 'rgb(49, 50, 68)',
      token: 'rgb(215, 58, 73)',
    });
    assert.equal(
      await page.locator('[title="Toggle Theme (Ctrl+Shift+T)"] svg').getAttribute('class'),
      'lucide lucide-sun',
    );
  });

  it('a theme value other than dark shows the light set', async () => {
    const { page } = await openPage(env, { files });
    await page.evaluate(() => (document.documentElement.dataset.theme = 'blue'));
    assert.equal(
      await page.evaluate(() => getComputedStyle(document.body).backgroundColor),
      'rgb(255, 255, 255)',
    );
  });
});
