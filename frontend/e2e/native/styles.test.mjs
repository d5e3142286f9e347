// The document's looks in the real window (WebKitGTK), where the fonts, the colours and the
// print rules are the ones a reader meets.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchQuillmere } from '../../../tests/functional/support/webdriver.mjs';
import { scratchEnvironment } from '../support/scratch.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;

const DOCUMENT = [
  '# Styles',
  '',
  '한국어 텍스트, 中文文本, 日本語のテキスト and 😀 🎉, also in `코드 😀`.',
  '',
  '```js',
  '// A comment',
  'class Point extends Base { constructor(x) { this.x = Math.max(x, 0x1f); } }',
  'const name = `point ${1 + 2}`, pattern = /a+b/g, flag = true;',
  '```',
  '',
  '```diff',
  '@@ -1 +1 @@',
  '- old line',
  '+ new line',
  '```',
  '',
  '| key | value |',
  '| --- | ----- |',
  '| one | 1 |',
  '| two | 2 |',
  '| three | 3 |',
  '',
  '## Wide',
  '',
  `| ${Array.from({ length: 12 }, (_, i) => `column-heading-number-${i}`).join(' | ')} |`,
  `|${' --- |'.repeat(12)}`,
  `| ${Array.from({ length: 12 }, (_, i) => `cell-${i}-${'x'.repeat(30)}`).join(' | ')} |`,
  '',
  '```',
  `const line = '${'a long line of code '.repeat(30)}';`,
  '```',
  '',
].join('\n');

/** WCAG contrast ratio of two sRGB colours given as [r, g, b] in 0…255. */
function contrast(first, second) {
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((value) => {
      const c = value / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

/**
 * In the page: the text colour and the ground of each element that `selectors` names, as
 * [r, g, b]. The ground is every background from the root down, laid over each other, so a
 * transparent element shows what lies beneath it.
 */
function coloursIn(selectors) {
  const rgba = (text) => {
    const [r, g, b, a = 1] = text
      .replace(/^rgba?\(|\)$/g, '')
      .split(/[\s,/]+/)
      .filter(Boolean)
      .map(Number);
    return [r, g, b, a];
  };
  const ground = (element) => {
    const chain = [];
    for (let node = element; node !== null; node = node.parentElement) chain.unshift(node);
    return chain.reduce(
      (under, node) => {
        const [r, g, b, a] = rgba(getComputedStyle(node).backgroundColor);
        return [r, g, b].map((value, i) => value * a + under[i] * (1 - a));
      },
      [255, 255, 255],
    );
  };
  const result = {};
  for (const selector of selectors) {
    result[selector] = [...document.querySelectorAll(selector)].map((element) => {
      const style = getComputedStyle(element);
      return {
        classes: element.className,
        text: rgba(style.color).slice(0, 3),
        ground: ground(element),
        border: rgba(style.borderTopColor).slice(0, 3),
      };
    });
  }
  return result;
}

/**
 * In the page: a code block holding one token of every highlighter class that a style rule
 * names, so that every token colour is measured, not only those of one document.
 */
function addEveryToken() {
  const names = new Set();
  const visit = (rules) => {
    for (const rule of rules) {
      for (const match of (rule.selectorText ?? '').matchAll(/\.hljs-[\w-]+/g)) names.add(match[0]);
      if (rule.cssRules) visit(rule.cssRules);
    }
  };
  for (const sheet of document.styleSheets) visit(sheet.cssRules);
  document.getElementById('every-token')?.remove();
  const block = document.createElement('pre');
  block.id = 'every-token';
  block.innerHTML = `<code class="hljs">${[...names]
    .map((name) => `<span class="${name.slice(1)}">x</span>`)
    .join(
      ' ',
    )}<span class="hljs-meta"><span class="hljs-keyword">k</span><span class="hljs-string">s</span></span></code>`;
  document.querySelector('.markdown-body').append(block);
  return names.size;
}

/**
 * In the page: style rules for print take effect and those for the screen none, as when the
 * page is printed. The media texts as the style sheet has them are kept in the order of the
 * rules, to undo it.
 */
function emulatePrint(printing) {
  const own = (window.ownMediaTexts ??= []);
  let index = 0;
  const visit = (rules) => {
    for (const rule of rules) {
      if (rule instanceof CSSMediaRule) {
        const text = (own[index++] ??= rule.media.mediaText);
        let shown = text;
        if (printing && /\bprint\b/.test(text)) shown = 'all';
        else if (printing && /\bscreen\b/.test(text)) shown = 'not all';
        rule.media.mediaText = shown;
      }
      if (rule.cssRules) visit(rule.cssRules);
    }
  };
  for (const sheet of document.styleSheets) visit(sheet.cssRules);
}

async function showTheme(theme, printing) {
  // Functions go to the page as the driver's own scripts: the page's policy forbids eval.
  await app.execute((value) => {
    document.documentElement.dataset.theme = value;
  }, theme);
  await app.execute(emulatePrint, printing);
}

const measure = (selectors) => app.execute(coloursIn, selectors);

let folder;
let app;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'quillmere-styles-'));
  writeFileSync(join(folder, 'styles.md'), DOCUMENT);
  // A returning user's own data folders: the default-app prompt does not cover the page.
  app = await launchQuillmere({
    exe,
    args: [join(folder, 'styles.md')],
    env: scratchEnvironment(join(folder, 'scratch')),
  });
  await app.waitFor(() => document.querySelector('.markdown-body .hljs-deletion') !== null, {
    timeout: 20000,
  });
  const tokens = await app.execute(addEveryToken);
  assert.ok(tokens > 30, `${tokens} token classes`);
});

after(async () => {
  if (app) assert.equal(await app.close(), 0);
  rmSync(folder, { recursive: true, force: true });
});

describe('glyphs', () => {
  it('names the CJK and emoji faces after the system fonts, for text and code', async () => {
    const families = await app.execute(() =>
      ['body', '.markdown-body', '.markdown-body p code'].map(
        (selector) => getComputedStyle(document.querySelector(selector)).fontFamily,
      ),
    );
    const text =
      '-apple-system, "Segoe UI", system-ui, sans-serif, "Noto Sans CJK SC", "Noto Color Emoji"';
    const code =
      '"Cascadia Code", Consolas, monospace, "Noto Sans Mono CJK SC", "Noto Color Emoji"';
    assert.deepEqual(families, [text, text, code]);
  });

  it('draws Korean, Chinese and Japanese with glyphs, and emoji in colour', async () => {
    // Each text drawn in the document's font; a character that no font holds is drawn as the
    // same empty box as any other, so its pixels are the mark of a missing glyph.
    const drawn = await app.execute(() => {
      const font = getComputedStyle(document.querySelector('.markdown-body p')).font;
      const draw = (text) => {
        const canvas = document.createElement('canvas');
        canvas.width = canvas.height = 48;
        const context = canvas.getContext('2d');
        context.font = font;
        context.textBaseline = 'top';
        context.fillStyle = '#000';
        context.fillText(text, 4, 4);
        const pixels = context.getImageData(0, 0, 48, 48).data;
        let inked = '';
        let coloured = 0;
        for (let i = 0; i < pixels.length; i += 4) {
          if (pixels[i + 3] === 0) continue;
          inked += `${i},`;
          const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
          if (Math.max(r, g, b) - Math.min(r, g, b) > 40) coloured++;
        }
        return { inked, coloured };
      };
      const missing = draw('\u{F0000}').inked;
      return Object.fromEntries(
        ['한', '中', 'の', '😀'].map((text) => {
          const { inked, coloured } = draw(text);
          return [text, { glyph: inked !== '' && inked !== missing, coloured: coloured > 20 }];
        }),
      );
    });
    assert.deepEqual(drawn, {
      한: { glyph: true, coloured: false },
      中: { glyph: true, coloured: false },
      の: { glyph: true, coloured: false },
      '😀': { glyph: true, coloured: true },
    });
  });
});

const CODE_TEXT = ['.markdown-body p code', '.markdown-body pre code.hljs', '.markdown-body td'];
const TOKENS = ['.markdown-body pre [class^="hljs-"]'];
const FILLS = ['.markdown-body p code', '.markdown-body pre', '.markdown-body tr:nth-child(2n)'];

const below = (measured, minimum) =>
  Object.values(measured)
    .flat()
    .map((m) => ({ classes: m.classes, ratio: Math.round(contrast(m.text, m.ground) * 100) / 100 }))
    .filter((m) => m.ratio < minimum);

describe('colours on screen', () => {
  after(() => showTheme('light', false));

  it('gives every code text and token of the dark theme 4.5:1 against its ground', async () => {
    await showTheme('dark', false);
    assert.deepEqual(below(await measure([...CODE_TEXT, ...TOKENS]), 4.5), []);
  });

  it('keeps the highlighter light colours in the light theme', async () => {
    await showTheme('light', false);
    const { [TOKENS[0]]: tokens, [CODE_TEXT[1]]: blocks } = await measure([
      ...TOKENS,
      CODE_TEXT[1],
    ]);
    const colourOf = (name) => tokens.find((t) => t.classes === name).text;
    assert.deepEqual(
      [blocks[0].text, colourOf('hljs-keyword'), colourOf('hljs-string'), colourOf('hljs-comment')],
      [
        [36, 41, 46],
        [215, 58, 73],
        [3, 47, 98],
        [106, 115, 125],
      ],
    );
    assert.deepEqual(below(await measure(CODE_TEXT), 4.5), []);
  });

  it('draws the dark theme table borders apart from the shaded and the plain rows', async () => {
    await showTheme('dark', false);
    const cells = (await measure(['.markdown-body td']))['.markdown-body td'];
    const grounds = new Set(cells.map((cell) => cell.ground.join()));
    assert.equal(grounds.size, 2, 'shaded and plain rows');
    for (const cell of cells) {
      assert.ok(contrast(cell.border, cell.ground) >= 1.5, JSON.stringify(cell));
    }
  });
});

describe('colours in print', () => {
  after(() => showTheme('light', false));

  async function printed(theme) {
    await showTheme(theme, true);
    return measure([...CODE_TEXT, ...TOKENS, ...FILLS, 'body', '.markdown-body']);
  }

  it('prints dark text on light fills in both themes, the dark one as the light one', async () => {
    const light = await printed('light');
    const dark = await printed('dark');
    assert.deepEqual(dark, light);
    assert.deepEqual(
      [light.body[0].text, light['.markdown-body'][0].text],
      [
        [0, 0, 0],
        [0, 0, 0],
      ],
    );
    for (const fill of FILLS.flatMap((selector) => dark[selector])) {
      assert.ok(
        contrast(fill.ground, [255, 255, 255]) < 1.1,
        `light fill: ${JSON.stringify(fill)}`,
      );
    }
    assert.deepEqual(below({ text: CODE_TEXT.flatMap((selector) => dark[selector]) }, 4.5), []);
  });
});

describe('wide tables and long code lines', () => {
  after(() => showTheme('light', false));

  /** In the page: how each box's content fits it, and whether it stays inside the document. */
  const fits = () =>
    app.execute(() => {
      const right = document.querySelector('.markdown-body').getBoundingClientRect().right;
      const area = document.querySelector('main > div.overflow-y-auto');
      const box = (element) => ({
        overflows: element.scrollWidth > element.clientWidth + 1,
        scrolls: ['auto', 'scroll'].includes(getComputedStyle(element).overflowX),
        inside: element.getBoundingClientRect().right <= right + 0.5,
      });
      const wide = document.getElementById('wide');
      return {
        area: area.scrollWidth <= area.clientWidth,
        table: box(wide.nextElementSibling),
        code: box(wide.nextElementSibling.nextElementSibling),
      };
    });

  it('scroll inside their own boxes on screen, and the document area never sideways', async () => {
    await showTheme('light', false);
    const inBox = { overflows: true, scrolls: true, inside: true };
    assert.deepEqual(await fits(), { area: true, table: inBox, code: inBox });
  });

  it('wrap to the page width in print, so that nothing is cut', async () => {
    await showTheme('light', true);
    const wrapped = { overflows: false, scrolls: false, inside: true };
    assert.deepEqual(await fits(), { area: true, table: wrapped, code: wrapped });
  });
});
