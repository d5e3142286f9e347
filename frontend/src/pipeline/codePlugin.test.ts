import { describe, expect, it } from 'vitest';
import rehypeHighlight from 'rehype-highlight';
import { unified } from 'unified';
import { rehypeCode } from './codePlugin';
import { markdownProcessor } from './markdownProcessor';

// The whole chain with the library's own step in place of this one.
function withLibrary() {
  let processor = unified() as unknown as ReturnType<typeof unified>;
  for (const [plugin, ...options] of markdownProcessor.attachers) {
    const step = (plugin as unknown) === rehypeCode ? rehypeHighlight : plugin;
    processor = processor.use(step as typeof plugin, ...options);
  }
  return processor;
}

const library = withLibrary();

const fixtures: [string, string][] = [
  ['fences of several languages', '```js\nconst a = 1;\n```\n\n```python\ndef f(): pass\n```\n'],
  ['code outside a pre, and no language', 'Inline `x = 1`.\n\n```\nplain\n```\n'],
  ['languages shown as plain text', '```mermaid\ngraph TD; A-->B\n```\n\n```vega-lite\n{}\n```\n'],
  ['an unknown language', '```nosuchlanguage\nx\n```\n\n```js\nlet b;\n```\n'],
  [
    'fences in lists and quotes',
    '- item\n\n  ```css\n  a { color: red }\n  ```\n\n> ```ts\n> let c: number;\n> ```\n',
  ],
  [
    'markup: nested and mixed pre elements',
    '<pre><code class="language-js">var d;</code><code class="language-css">b{}</code></pre>\n\n' +
      '<pre><div><code class="language-js">var e;</code></div><pre><code class="language-js">var f;</code></pre></pre>\n\n' +
      '<div><pre><code class="language-json">{"a": 1}</code></pre></div>\n',
  ],
];

describe('the highlighting step', () => {
  it.each(fixtures)('%s: as the library highlights it', async (_, markdown) => {
    const expected = await library.process(markdown);
    const actual = await markdownProcessor.process(markdown);
    expect(String(actual)).toBe(String(expected));
    expect(actual.messages.map(String)).toEqual(expected.messages.map(String));
  });
});
