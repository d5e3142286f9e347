import { describe, expect, it } from 'vitest';
import { markdownProcessor } from './markdownProcessor';

const render = async (markdown: string) => String(await markdownProcessor.process(markdown));

it('runs without a page document', async () => {
  expect(typeof document).toBe('undefined');
  await expect(render('# x')).resolves.toBe('<h1 id="x">x</h1>');
});

describe('footnotes', () => {
  it('a footnote referenced twice has two references and two back links', async () => {
    const html = await render(
      'One[^Note] two[^note].\n\n[^note]: The note.\n\n[^unused]: Never.\n',
    );
    // A boolean attribute: bare, or with an empty value once raw HTML was parsed along.
    const reference = (id: string) =>
      new RegExp(
        `<sup><a href="#user-content-fn-note" id="${id}" data-footnote-ref(="")? aria-describedby="footnote-label">1</a></sup>`,
      );
    expect(html).toMatch(reference('user-content-fnref-note'));
    expect(html).toMatch(reference('user-content-fnref-note-2'));
    expect(html).toContain(
      '<p>The note. <a href="#user-content-fnref-note" data-footnote-backref="" aria-label="Back to reference 1" class="data-footnote-backref">↩</a> ' +
        '<a href="#user-content-fnref-note-2" data-footnote-backref="" aria-label="Back to reference 1-2" class="data-footnote-backref">↩<sup>2</sup></a></p>',
    );
    expect(html).toMatch(
      /<section data-footnotes(="")? class="footnotes"><h2 class="sr-only" id="footnote-label">Footnotes<\/h2>\n<ol>\n<li id="user-content-fn-note">[\s\S]*<\/section>$/,
    );
    expect(html).not.toContain('Never');
  });

  it('a reference without a definition stays literal', async () => {
    expect(await render('See [^missing].')).toBe('<p>See [^missing].</p>');
  });
});

describe('blocks', () => {
  it.each([
    [
      'task list',
      '- [x] done\n- [ ] open\n',
      '<ul class="contains-task-list">\n<li class="task-list-item"><input type="checkbox" checked disabled> done</li>\n<li class="task-list-item"><input type="checkbox" disabled> open</li>\n</ul>',
    ],
    [
      'table',
      '| a | b | c |\n|:-|:-:|-:|\n| 1 | 2 | 3 |\n',
      '<table>\n<thead>\n<tr>\n<th align="left">a</th>\n<th align="center">b</th>\n<th align="right">c</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td align="left">1</td>\n<td align="center">2</td>\n<td align="right">3</td>\n</tr>\n</tbody>\n</table>',
    ],
    ['strikethrough', '~one~ ~~two~~', '<p><del>one</del> <del>two</del></p>'],
    [
      'autolink literals',
      'www.example.com and a@b.org',
      '<p><a href="http://www.example.com">www.example.com</a> and <a href="mailto:a@b.org">a@b.org</a></p>',
    ],
    ['fence without info', '```\nplain\n```', '<pre><code>plain\n</code></pre>'],
    ['indented code', '    x = 1', '<pre><code>x = 1\n</code></pre>'],
    [
      'plain-text word mermaid',
      '```mermaid\ngraph TD\n```',
      '<pre><code class="language-mermaid">graph TD\n</code></pre>',
    ],
    [
      'plain-text word vega',
      '```vega\n{"a":1}\n```',
      '<pre><code class="language-vega">{"a":1}\n</code></pre>',
    ],
    [
      'plain-text word vega-lite',
      '```vega-lite\n{}\n```',
      '<pre><code class="language-vega-lite">{}\n</code></pre>',
    ],
    [
      'Mermaid in capitals',
      '```Mermaid\ngraph\n```',
      '<pre><code class="hljs language-Mermaid">graph\n</code></pre>',
    ],
    [
      'unknown grammar',
      '```nolang\nx < y\n```',
      '<pre><code class="hljs language-nolang">x &#x3C; y\n</code></pre>',
    ],
    [
      'js alias',
      '```js\nlet a;\n```',
      '<pre><code class="hljs language-js"><span class="hljs-keyword">let</span> a;\n</code></pre>',
    ],
    ['inline code', 'a `b` c', '<p>a <code>b</code> c</p>'],
  ])('%s', async (_, markdown, html) => {
    expect(await render(markdown)).toBe(html);
  });
});

describe('math', () => {
  it('inline math between single dollars becomes KaTeX with MathML and HTML', async () => {
    const html = await render('Costs $5 and $10 today');
    expect(html).toMatch(
      /^<p>Costs <span class="katex"><span class="katex-mathml"><math xmlns="http:\/\/www.w3.org\/1998\/Math\/MathML"><semantics>/,
    );
    expect(html).toContain('<annotation encoding="application/x-tex">5 and </annotation>');
    expect(html).toContain('<span class="katex-html" aria-hidden="true">');
  });

  it('double dollars on one line stay inline; dollar lines and math fences are display', async () => {
    const inline = await render('$$x^2$$');
    expect(inline).toMatch(/^<p><span class="katex">/);
    for (const block of ['$$\nx^2\n$$', '```math\nx^2\n```']) {
      const html = await render(block);
      expect(html).toMatch(
        /^<span class="katex-display"><span class="katex"><span class="katex-mathml"><math xmlns="[^"]+" display="block">/,
      );
      expect(html).not.toContain('<pre');
    }
  });

  it('unparsable TeX shows the error element and the rest still renders', async () => {
    const html = await render('Bad $\\frac{$ then **fine**');
    expect(html).toBe(
      '<p>Bad <span class="katex-error" title="ParseError: KaTeX parse error: Unexpected end of input in a macro argument, expected &#x27;}&#x27; at end of input: \\frac{" style="color:#cc0000">\\frac{</span> then <strong>fine</strong></p>',
    );
  });

  it('an escaped dollar is plain text', async () => {
    expect(await render('\\$5 and \\$6')).toBe('<p>$5 and $6</p>');
  });
});

describe('character references', () => {
  it('escapes & and < in text as upper-case hex, and quotes in attributes', async () => {
    const html = await render(
      'a & b < c > d "e" \'f\'\n\n[x](https://e.com/?a=1&b=2 "say \\"hi\\" it\'s `x` a>b")',
    );
    expect(html).toBe(
      '<p>a &#x26; b &#x3C; c > d "e" \'f\'</p>\n<p><a href="https://e.com/?a=1&#x26;b=2" title="say &#x22;hi&#x22; it&#x27;s &#x60;x&#x60; a>b">x</a></p>',
    );
  });

  it('percent-encodes URLs and non-ASCII fragment letters', async () => {
    expect(await render('[a](my file.md) [b](#überblick)')).toBe(
      '<p>[a](my file.md) <a href="#%C3%BCberblick">b</a></p>',
    );
    expect(await render('[a](<my file.md>)')).toBe('<p><a href="my%20file.md">a</a></p>');
  });
});

it('an empty-looking document of white space goes through and yields nothing', async () => {
  expect(await render('  \n\n \t\n')).toBe('');
});
