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

  it('uses the class lists, icons and tooltips of every other frame and search bar element', async () => {
    const { page } = await openPage(env, { files });
    const [a, b] = ['/docs/note-0.md', '/docs/note-1.md'];
    await openDocuments(page, [a, b]);
    await page.keyboard.press('Control+f');
    await page.keyboard.type('text');
    const BAR = 'main > div.absolute';
    const GROUP = `${BAR} > div`;
    // Each element: its classes, then its own icon's classes and size, and its tooltip.
    const describe = (selector, index = 0) =>
      page
        .locator(selector)
        .nth(index)
        .evaluate((element) => {
          const icon = element.matches('svg') ? element : element.querySelector(':scope > svg');
          return [
            element.getAttribute('class'),
            icon?.getAttribute('class') ?? null,
            icon?.getAttribute('width') ?? null,
            element.getAttribute('title'),
          ];
        });
    const BUTTON = 'p-1.5 rounded hover:bg-[var(--tab-hover)] text-[var(--text-color)]';
    const SEPARATOR = 'w-px h-5 bg-[var(--border-color)] shrink-0';
    const TOOL_SEPARATOR = 'w-px h-4 bg-[var(--border-color)] mx-0.5';
    const SIZE = 'p-1 hover:bg-[var(--hover-bg)] text-[var(--text-color)]';
    const STEP = 'p-1 hover:bg-[var(--hover-bg)] rounded text-gray-500';
    const CLOSE = 'p-0.5 rounded transition-opacity hover:bg-[var(--hover-bg)]';
    const cases = [
      [
        [`${TOP_BAR} > button`],
        [
          'p-2 hover:bg-[var(--tab-hover)] transition-colors shrink-0',
          'lucide lucide-menu',
          '16',
          'Toggle Sidebar (Ctrl+B)',
        ],
      ],
      [
        [`${TOP_BAR} > div.w-px`, 0],
        [SEPARATOR, null, null, null],
      ],
      [
        [`${TOP_BAR} > div.w-px`, 1],
        [SEPARATOR, null, null, null],
      ],
      [
        [`${TOP_BAR} > div:nth-child(3)`],
        ['flex-1 flex items-end overflow-x-auto tab-scroll-hide', null, null, null],
      ],
      [[`${TAB(a)} > span`], ['truncate flex-1 text-xs', null, null, null]],
      [
        [`${TAB(a)} > button`],
        [
          `${CLOSE} opacity-0 group-hover:opacity-60 hover:!opacity-100`,
          'lucide lucide-x',
          '12',
          null,
        ],
      ],
      [
        [`${TAB(b)} > button`],
        [`${CLOSE} opacity-40 hover:opacity-100`, 'lucide lucide-x', '12', null],
      ],
      [
        ['#root > div > div:nth-child(2)'],
        ['flex flex-1 overflow-hidden relative', null, null, null],
      ],
      [[TOOLBAR], ['flex items-center gap-1 px-2 shrink-0', null, null, null]],
      [
        [`${TOOLBAR} > button`, 0],
        [BUTTON, 'lucide lucide-folder-open', '16', 'Open File (Ctrl+O)'],
      ],
      [
        [`${TOOLBAR} > button`, 1],
        [BUTTON, 'lucide lucide-search', '16', 'Search (Ctrl+F)'],
      ],
      [
        [`${TOOLBAR} > button`, 2],
        [BUTTON, 'lucide lucide-moon', '16', 'Toggle Theme (Ctrl+Shift+T)'],
      ],
      [
        [`${TOOLBAR} > button`, 3],
        [BUTTON, 'lucide lucide-info', '16', 'About Quillmere'],
      ],
      [
        [`${TOOLBAR} > div.w-px`, 0],
        [TOOL_SEPARATOR, null, null, null],
      ],
      [
        [`${TOOLBAR} > div.w-px`, 1],
        [TOOL_SEPARATOR, null, null, null],
      ],
      [
        [`${TOOLBAR} > div.w-px`, 2],
        [TOOL_SEPARATOR, null, null, null],
      ],
      [
        [`${TOOLBAR} > div.flex`],
        [
          'flex items-center bg-[var(--bg-color)] rounded border border-[var(--border-color)]',
          null,
          null,
          null,
        ],
      ],
      [
        [`${TOOLBAR} > div.flex > button`, 0],
        [
          `${SIZE} border-r border-[var(--border-color)]`,
          'lucide lucide-zoom-out',
          '14',
          'Decrease Font Size (Ctrl+-)',
        ],
      ],
      [
        [`${TOOLBAR} > div.flex > button`, 1],
        [
          `${SIZE} border-r border-[var(--border-color)] font-medium text-[10px] px-2`,
          null,
          null,
          'Reset Font Size (Ctrl+0)',
        ],
      ],
      [
        [`${TOOLBAR} > div.flex > button`, 2],
        [SIZE, 'lucide lucide-zoom-in', '14', 'Increase Font Size (Ctrl+=)'],
      ],
      [
        [BAR],
        [
          'absolute top-0 right-8 z-10 bg-[var(--sidebar-bg)] border border-t-0 border-[var(--border-color)] rounded-b-md shadow-lg p-2 flex items-center space-x-2',
          'lucide lucide-search text-gray-500',
          '16',
          null,
        ],
      ],
      [
        [`${BAR} > input`],
        [
          'bg-transparent border-none outline-none text-sm w-48 text-[var(--text-color)]',
          null,
          null,
          null,
        ],
      ],
      [[`${BAR} > span`], ['text-xs text-gray-500 min-w-[40px] text-center', null, null, null]],
      [
        [GROUP],
        [
          'flex items-center space-x-1 border-l border-[var(--border-color)] pl-2',
          null,
          null,
          null,
        ],
      ],
      [
        [`${GROUP} > button`, 0],
        [
          'p-1 rounded text-xs font-medium hover:bg-[var(--hover-bg)] text-gray-500',
          null,
          null,
          'Match Case',
        ],
      ],
      [
        [`${GROUP} > button`, 1],
        [STEP, 'lucide lucide-chevron-up', '16', null],
      ],
      [
        [`${GROUP} > button`, 2],
        [STEP, 'lucide lucide-chevron-down', '16', null],
      ],
      [
        [`${GROUP} > button`, 3],
        [`${STEP} ml-1`, 'lucide lucide-x', '16', null],
      ],
    ];
    for (const [[selector, index], expected] of cases) {
      assert.deepEqual(await describe(selector, index), expected, selector);
    }
    assert.equal(await page.locator(`${BAR} > input`).getAttribute('type'), 'text');
    assert.equal(await page.locator(`${GROUP} > button`).first().textContent(), 'Aa');
    await page.getByTitle('Match Case').click();
    assert.equal(
      await page.getByTitle('Match Case').getAttribute('class'),
      'p-1 rounded text-xs font-medium bg-[var(--link-color)] text-white',
    );
  });

  it('spaces the search bar and its buttons apart, with no rule that weighs on long documents', async () => {
    const { page } = await openPage(env, { files });
    await openDocuments(page, ['/docs/note-0.md']);
    await page.keyboard.press('Control+f');
    await page.keyboard.type('text');
    // The horizontal space between each element and the next.
    const gaps = (selector) =>
      page.locator(selector).evaluate((parent) => {
        const boxes = [...parent.children].map((child) => child.getBoundingClientRect());
        return boxes.slice(1).map((box, i) => Math.round(box.left - boxes[i].right));
      });
    assert.deepEqual(await gaps('main > div.absolute'), [8, 8, 8]);
    // The close button's own left margin adds to the group's spacing.
    assert.deepEqual(await gaps('main > div.absolute > div'), [4, 4, 8]);
    // Spacing rules that test :last-child inside :where() make the web view restyle every
    // child of a parent that gains one, which each insertion into a long document pays for.
    const weighing = await page.evaluate(() => {
      const found = [];
      const walk = (rules) => {
        for (const rule of rules) {
          if (rule.cssRules) walk(rule.cssRules);
          if (/:where\([^)]*:(last-child|nth-last)/.test(rule.selectorText ?? '')) {
            found.push(rule.selectorText);
          }
        }
      };
      for (const sheet of document.styleSheets) walk(sheet.cssRules);
      return found;
    });
    assert.deepEqual(weighing, []);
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
    // The strip shows the active tab, the last one; start from its left end.
    const before = await strip.evaluate((element) => (element.scrollLeft = 0));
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

  it('keeps the active tab in sight when the tabs overflow the strip', async () => {
    const { page } = await openPage(env, { files });
    const paths = Object.keys(files).slice(0, 16);
    await openDocuments(page, paths);
    const inSight = (path) =>
      page.evaluate(
        ([strip, tab]) => {
          const shown = document.querySelector(strip).getBoundingClientRect();
          const place = document.querySelector(tab).getBoundingClientRect();
          return place.left >= shown.left - 0.5 && place.right <= shown.right + 0.5;
        },
        [`${TOP_BAR} .overflow-x-auto`, TAB(path)],
      );
    assert.ok(
      await page.evaluate((strip) => {
        const element = document.querySelector(strip);
        return element.scrollWidth > element.clientWidth + 400;
      }, `${TOP_BAR} .overflow-x-auto`),
      'the tabs overflow the strip',
    );
    assert.equal(await inSight(paths[15]), true, 'the last one opened');
    await page.keyboard.press('Control+Tab');
    assert.equal(await inSight(paths[0]), true, 'the first, after Ctrl+Tab wraps');
    await page.keyboard.press('Control+Shift+Tab');
    assert.equal(await inSight(paths[15]), true, 'the last, after Ctrl+Shift+Tab');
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
      token: 'rgb(203, 166, 247)',
    });
    assert.equal(
      await page.locator('[title="Toggle Theme (Ctrl+Shift+T)"] svg').getAttribute('class'),
      'lucide lucide-sun',
    );
  });

  it('defines every theme variable of both sets', async () => {
    const { page } = await openPage(env, { files });
    const NAMES = [
      '--bg-color',
      '--text-color',
      '--sidebar-bg',
      '--code-bg',
      '--blockquote-border',
      '--link-color',
      '--border-color',
      '--hover-bg',
      '--base-font-size',
      '--tab-bar-bg',
      '--tab-bg',
      '--tab-hover',
      '--tab-active-border',
    ];
    const variables = (theme) =>
      page.evaluate(
        ([names, value]) => {
          document.documentElement.dataset.theme = value;
          document.documentElement.style.removeProperty('--base-font-size');
          const style = getComputedStyle(document.documentElement);
          return names.map((name) => style.getPropertyValue(name).trim());
        },
        [NAMES, theme],
      );
    // prettier-ignore
    assert.deepEqual(await variables('light'), [
      '#fff', '#1a1a2e', '#f5f5f5', '#f8f8f8', '#e0e0e0', '#2563eb', '#e5e7eb', '#eaeaea',
      '16px', '#e8e8e8', '#e0e0e0', '#d4d4d4', '#2563eb',
    ]);
    // prettier-ignore
    assert.deepEqual(await variables('dark'), [
      '#1e1e2e', '#cdd6f4', '#181825', '#313244', '#45475a', '#89b4fa', '#313244', '#45475a',
      '16px', '#11111b', '#181825', '#1e1e2e', '#89b4fa',
    ]);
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
