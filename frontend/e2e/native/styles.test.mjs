// The document's looks in the real window (WebKitGTK), where the fonts, the colours and the
// print rules are the ones a reader meets.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchQuillmere } from '../../../tests/functional/support/webdriver.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;

const DOCUMENT = [
  '# Styles',
  '',
  '한국어 텍스트, 中文文本, 日本語のテキスト and 😀 🎉, also in `코드 😀`.',
  '',
].join('\n');

let folder;
let app;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'quillmere-styles-'));
  writeFileSync(join(folder, 'styles.md'), DOCUMENT);
  app = await launchQuillmere({ exe, args: [join(folder, 'styles.md')] });
  await app.waitFor(() => document.querySelector('.markdown-body h1') !== null, {
    timeout: 20000,
  });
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
