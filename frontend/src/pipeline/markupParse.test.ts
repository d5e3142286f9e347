import { describe, expect, it } from 'vitest';
import type { Root } from 'hast';
import { raw } from 'hast-util-raw';
import { toHtml } from 'hast-util-to-html';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';
import { BlockCache } from './blockCache';
import { PoolRunner } from './blockRunner';
import { DocumentRenderer } from './documentRenderer';
import { parseMarkup } from './markupParse';
import { renderMarkdown } from './renderMarkdown';

const toTree = unified()
  .use(remarkParse)
  .use(remarkGfm)
  .use(remarkMath)
  .use(remarkRehype, { allowDangerousHtml: true });

function treeOf(markdown: string): Root {
  return toTree.runSync(toTree.parse(markdown)) as Root;
}

// Each one puts plain Markdown where the markup parser could build it otherwise than it went
// in, or has Markdown that the parser itself would rebuild.
const fixtures: [string, string][] = [
  ['plain Markdown only', '# Title\n\nSome *text* and `code`.\n\n- a\n- b\n'],
  ['code that starts with a blank line', '<div>\n\n```\n\nafter the blank line\n```\n\n</div>\n'],
  ['a plain code block that starts with a blank line', '<br>\n\n```js\n\nx\n```\n'],
  ['an autolink inside a link', '<span>x</span>\n\n[see <https://example.com>](/u)\n'],
  ['a footnote reference inside a link', '<i>x</i>\n\n[note[^1]](/u)\n\n[^1]: The note.\n'],
  ['a heading left open', '<h2>\n\nA paragraph inside it.\n\n</h2>\n\n## After\n'],
  ['a paragraph left open', '<p>open\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n> quote\n'],
  ['formatting re-opened', '<p><b>bold</p>\n\nThis paragraph is re-opened bold.\n'],
  ['formatting around Markdown', '<b>\n\nInside the bold.\n\n</b>\n\n- after\n'],
  ['a link left open', 'A <a href="/x">link\n\nNext paragraph.\n'],
  ['a table left open', '<table>\n\nFostered paragraph.\n\n</table>\n'],
  ['a table inside a table left open', '<table>\n\n| a |\n|---|\n| 1 |\n\n</table>\n'],
  ['a link around a link', '<a href="/x">\n\nA [link](/y) inside.\n\n</a>\n'],
  ['a heading inside a heading', '<h2>\n\n## Inner\n\n</h2>\n'],
  ['the footnote section in foreign content', 'x[^1]\n\n[^1]: Note.\n\n<svg>\n'],
  [
    'a stand-in forged in the text',
    '<br>\n\n\uFDD0quillmere-kept-1</x>\n\nplain one\n\nplain two\n',
  ],
  ['a pre element at the end of the markup', '<div><pre>\n\n- one\n- two\n\n</pre></div>\n'],
  ['foreign content left open', '<svg>\n\nA paragraph.\n\n</svg>\n'],
  ['raw text left open', '<textarea>\n\n*x*\n\n</textarea>\n'],
  ['a select left open', '<select>\n\n1. a\n\n</select>\n'],
  ['a list item left open', '<ul><li>\n\n- nested\n\n</li></ul>\n'],
  ['details around Markdown', '<details><summary>More</summary>\n\nHidden *text*.\n\n</details>\n'],
  [
    'task lists, numbered lists, alignment',
    '<kbd>K</kbd>\n\n- [ ] open\n- [x] done\n\n3. three\n4. four\n\n| l | c | r |\n|:--|:-:|--:|\n| 1 | 2 | 3 |\n',
  ],
  ['footnote sections', '<b>x</b>[^a] and [^b]\n\n[^a]: One.\n[^b]: Two with `code`.\n'],
  [
    'deeply nested formatting',
    '<br>\n\n***bold __and *more* in__ it***\n\n*a **b *c **d** c* b** a*\n',
  ],
  ['math and images', '<br>\n\n$x^2$ and ![alt](/i.png "t")\n\n$$\nE = mc^2\n$$\n'],
  ['hard breaks', '<br>\n\nline one  \nline two\\\nthree\n'],
  ['the stand-in marker in the text', '<br>\n\n\uFDD0quillmere-kept-0\n\nnext\n'],
  ['comments and stray end tags', '<!-- c -->\n\n</div>\n\nText </p> here.\n\n</h1>\n\n- a\n'],
  ['an unclosed div', '<div>\n\n# In the div\n\n- a\n- b\n'],
];

describe('parsing markup again around plain Markdown', () => {
  it.each(fixtures)('%s: the same tree as parsing all of it', (_, markdown) => {
    const expected = toHtml(raw(treeOf(markdown)) as Root);
    expect(toHtml(parseMarkup(treeOf(markdown)))).toBe(expected);
  });

  it.each(fixtures)('%s: block by block, the same as the whole text', async (_, markdown) => {
    // Each fixture after a paragraph, so that it is a block of its own and is parsed behind the
    // primer, and twice, so that the first also has the probe after it.
    const text = `Start.\n\n${markdown}\nMiddle.\n\n${markdown}`;
    const renderer = new DocumentRenderer(new PoolRunner(), new BlockCache(), { min: 0, max: 0 });
    const actual = await renderer.render(text);
    expect(renderer.stats.wholeText).toBe(false);
    expect(actual.html).toBe((await renderMarkdown(text)).html);
  });
});
