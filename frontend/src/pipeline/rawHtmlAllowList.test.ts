import { describe, expect, it } from 'vitest';
import type { Element, Root } from 'hast';
import { fromHtml } from 'hast-util-from-html';
import { markdownProcessor } from './markdownProcessor';

const render = async (markdown: string) => String(await markdownProcessor.process(markdown));

const FORBIDDEN_ELEMENTS = new Set([
  'script',
  'style',
  'iframe',
  'frame',
  'frameset',
  'object',
  'embed',
  'applet',
  'form',
  'meta',
  'base',
  'link',
  'svg',
  'math',
  'template',
  'noscript',
  'textarea',
  'select',
  'button',
  'input-text',
  'video',
  'audio',
  'portal',
]);

function walk(
  node: Root | Element,
  ancestors: Element[],
  each: (e: Element, a: Element[]) => void,
) {
  for (const child of node.children) {
    if (child.type !== 'element') continue;
    each(child, ancestors);
    walk(child, [...ancestors, child], each);
  }
}

const insideKatexMathml = (ancestors: Element[]) =>
  ancestors.some((a) => String(a.properties.className ?? '').includes('katex-mathml'));

/** Every way the markup, as a browser parses it, could run code, navigate or embed. */
function hazards(html: string): string[] {
  const found: string[] = [];
  walk(fromHtml(html, { fragment: true }), [], (node, ancestors) => {
    if (FORBIDDEN_ELEMENTS.has(node.tagName) && !insideKatexMathml(ancestors)) {
      found.push(`<${node.tagName}>`);
    }
    if (node.tagName === 'input' && node.properties.type !== 'checkbox') found.push('input');
    for (const [key, value] of Object.entries(node.properties)) {
      if (/^on/i.test(key)) found.push(`${key}=`);
      if (key === 'style' && !insideKatexMathml(ancestors)) found.push('style=');
      if (key === 'target' || key === 'formAction' || key === 'action') found.push(`${key}=`);
      if (/^data/.test(key) && !/^dataFootnote/.test(key)) found.push(key);
      if (['href', 'src', 'cite', 'xLinkHref', 'srcSet', 'poster', 'background'].includes(key)) {
        const url = String(value)
          // eslint-disable-next-line no-control-regex -- read as a browser reads the attribute
          .replace(/[\u0000-\u0020\u007f-\u009f\s]+/g, '')
          .toLowerCase();
        const imageData = key === 'src' && node.tagName === 'img' && url.startsWith('data:image/');
        if (/^(javascript|vbscript|livescript|data|file|blob):/.test(url) && !imageData) {
          found.push(`${key}=${url}`);
        }
      }
    }
  });
  return found;
}

it('the hazard check itself sees what it looks for', () => {
  expect(
    hazards(
      '<a href=" java\tscript:x" onclick=y target=_top data-x=1><script></script></a>' +
        '<svg><a href="data:text/html,x"></a></svg><img src="data:image/png,x">',
    ),
  ).toEqual([
    'href=javascript:x',
    'onClick=',
    'target=',
    'dataX',
    '<script>',
    '<svg>',
    'href=data:text/html,x',
  ]);
});

// Small documents are fine for the quadratic ancestor search above.
const hostile: [string, string][] = [
  ['script element', '<script>alert(1)</script>'],
  ['script split over pieces', 'a <script>alert(1)\n\n</script> b'],
  ['script in letter case', '<ScRiPt>alert(1)</sCrIpT>'],
  ['event handler', '<img src="a.png" onerror="alert(1)">'],
  ['event handler in letter case', '<div OnMouseOver="alert(1)">x</div><p oNcLiCk=alert(1)>y</p>'],
  ['handler after a slash', '<img/src="x"/onerror=alert(1)>'],
  ['javascript: href', '<a href="javascript:alert(1)">x</a>'],
  ['javascript: in letter case', '<a href="JaVaScRiPt:alert(1)">x</a>'],
  ['javascript: hidden by entities', '<a href="&#106;&#x61;vascript&colon;alert(1)">x</a>'],
  ['javascript: with a tab entity', '<a href="jav&#x09;ascript:alert(1)">x</a>'],
  ['javascript: with a newline', '<a href="java\nscript:alert(1)">x</a>'],
  ['javascript: after leading blanks', '<a href="  \t javascript:alert(1)">x</a>'],
  ['javascript: after a control character', '<a href="&#1;javascript:alert(1)">x</a>'],
  ['javascript: with a NUL', '<a href="java&#0;script:alert(1)">x</a>'],
  ['vbscript:', '<a href="vbscript:msgbox(1)">x</a>'],
  ['vbscript: hidden', '<a href="VBS&#99;ript:msgbox(1)">x</a>'],
  ['data: link', '<a href="data:text/html,<script>alert(1)</script>">x</a>'],
  ['data: image as a link', '<a href="data:image/svg+xml,<svg onload=alert(1)>">x</a>'],
  ['Markdown javascript link', '[x](javascript:alert(1)) ![y](javascript:alert(1))'],
  ['Markdown link hidden by entity', '[x](&#x6A;avascript:alert(1))'],
  ['Markdown data link', '[x](data:text/html;base64,PHNjcmlwdD4=)'],
  ['autolink with script scheme', '<javascript:alert(1)>'],
  ['reference-style script link', '[x][r]\n\n[r]: javascript:alert(1)'],
  ['iframe', '<iframe src="https://example.com"></iframe>'],
  ['iframe srcdoc', '<iframe srcdoc="<script>alert(1)</script>"></iframe>'],
  ['frame and frameset', '<frameset><frame src="x"></frameset>'],
  ['object and embed', '<object data="x.swf"></object><embed src="x.swf">'],
  [
    'form with formaction',
    '<form action="https://x"><input name=q><button formaction="javascript:alert(1)">go</button></form>',
  ],
  ['meta refresh', '<meta http-equiv="refresh" content="0;url=https://example.com">'],
  ['base href', '<base href="https://example.com/">'],
  ['link stylesheet', '<link rel="stylesheet" href="https://example.com/x.css">'],
  ['style element', '<style>body{display:none}</style>'],
  ['style attribute', '<div style="position:fixed;inset:0">cover</div>'],
  ['target on links', '<a href="https://x" target="_top">x</a>'],
  ['svg onload', '<svg onload="alert(1)"><circle r="1"/></svg>'],
  ['svg script', '<svg><script>alert(1)</script></svg>'],
  [
    'svg animate href',
    '<svg><a><animate attributeName="href" values="javascript:alert(1)"/><text>x</text></a></svg>',
  ],
  ['svg use external', '<svg><use href="data:image/svg+xml,<svg id=x onload=alert(1)>#x"/></svg>'],
  ['mathml href', '<math><mtext><a href="javascript:alert(1)">x</a></mtext></math>'],
  ['mathml namespace confusion', '<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>'],
  ['svg foreignObject', '<svg><foreignObject><iframe src="x"></iframe></foreignObject></svg>'],
  ['noscript confusion', '<noscript><p title="</noscript><img src=x onerror=alert(1)>">'],
  ['template', '<template><img src=x onerror=alert(1)></template>'],
  ['nested and unclosed', '<div><p><b><i><a href="javascript:x">deep\n\nnext <span onclick=x>'],
  ['comment tricks', '<!--><img src=x onerror=alert(1)>-->'],
  ['attribute breaking out', '<img src="x" alt="\'><img src=y onerror=alert(1)>">'],
  ['cite with script', '<blockquote cite="javascript:alert(1)">q</blockquote>'],
  [
    'data attributes the page relies on',
    '<pre data-mermaid-rendered="true"><code class="language-mermaid">x</code></pre>',
  ],
  ['video poster', '<video poster="javascript:alert(1)" src="x.mp4"></video>'],
  ['img srcset', '<img srcset="javascript:alert(1) 1x">'],
  ['input not a checkbox', '<input type="text" value="x"><input type="image" src="x">'],
];

describe('raw-HTML allow-list: hostile inputs', () => {
  it.each(hostile)('%s', async (_, markdown) => {
    const html = await render(markdown);
    expect(hazards(html)).toEqual([]);
    // The serialized tree parses back to itself, so the page sees what was checked.
    const reparsed = fromHtml(html, { fragment: true });
    const again = fromHtml(String(await markdownProcessor.stringify(reparsed as Root)), {
      fragment: true,
    });
    expect(JSON.stringify(again, ['type', 'tagName', 'value', 'children'])).toBe(
      JSON.stringify(reparsed, ['type', 'tagName', 'value', 'children']),
    );
  });
});

describe('raw-HTML allow-list: what passes', () => {
  it('pieces split around Markdown make one element around it', async () => {
    expect(await render('<div align="center">\n\n**bold** and *em*\n\n</div>\n\nafter')).toBe(
      '<div align="center">\n<p><strong>bold</strong> and <em>em</em></p>\n</div>\n<p>after</p>',
    );
    expect(await render('a <kbd>Ctrl</kbd>+<kbd>O</kbd> b <sub>2</sub>')).toBe(
      '<p>a <kbd>Ctrl</kbd>+<kbd>O</kbd> b <sub>2</sub></p>',
    );
    expect(await render('<details>\n<summary>More</summary>\n\n- item\n\n</details>')).toBe(
      '<details>\n<summary>More</summary>\n<ul>\n<li>item</li>\n</ul>\n</details>',
    );
  });

  it('an unclosed tag is closed and later Markdown keeps its place', async () => {
    const html = await render('<div>\n\nopen\n\n# Title\n\ntext');
    expect(html).toMatch(/^<div>\n<p>open<\/p>\n<h1 id="title">Title<\/h1>\n<p>text<\/p><\/div>$/);
  });

  it('stray closing tags vanish', async () => {
    expect(await render('</div></span>\n\npara')).toMatch(/<p>para<\/p>$/);
  });

  it('keeps safe links, images and ids as written, without prefixes', async () => {
    const html = await render(
      '<a id="anchor" name="anchor"></a>\n\n# Heading\n\n' +
        '<a href="https://example.com/a" title="t">w</a> <a href="MAILTO:a@b.c">m</a> ' +
        '<a href="#heading">h</a> <a href="other.md">o</a>\n\n' +
        '<img src="C:/pictures/a.png" alt="a" width="20"> <img src="pictures/b.png"> ' +
        '<img src="data:image/png;base64,iVBORw0KGgo=">\n\n' +
        '[md](https://example.com) ![local](C:/pictures/c.png)',
    );
    expect(html).toContain('<a id="anchor" name="anchor"></a>');
    expect(html).toContain('<h1 id="heading">Heading</h1>');
    expect(html).toContain('<a href="https://example.com/a" title="t">w</a>');
    expect(html).toContain('<a href="MAILTO:a@b.c">m</a>');
    expect(html).toContain('<a href="#heading">h</a> <a href="other.md">o</a>');
    expect(html).toContain('<img src="C:/pictures/a.png" alt="a" width="20">');
    expect(html).toContain('<img src="pictures/b.png">');
    expect(html).toContain('<img src="data:image/png;base64,iVBORw0KGgo=">');
    expect(html).toContain('<img src="C:/pictures/c.png" alt="local">');
  });

  it('leaves the Markdown forms intact when raw HTML is present', async () => {
    const html = await render(
      '<span>raw</span>\n\n# Title\n\n- [x] task\n\nx[^1] $y$\n\n```js\n1\n```\n\n[^1]: n\n',
    );
    expect(html).toContain('<h1 id="title">Title</h1>');
    expect(html).toContain(
      '<li class="task-list-item"><input type="checkbox" checked disabled> task</li>',
    );
    expect(html).toContain('id="user-content-fnref-1"');
    expect(html).toContain('<li id="user-content-fn-1">');
    expect(html).toContain('<span class="katex">');
    expect(html).toContain('<code class="hljs language-js">');
  });

  it('drops comments and keeps the text of unknown elements', async () => {
    expect(await render('a <!-- secret --> <blink>b</blink> <custom-tag>c</custom-tag>')).toBe(
      '<p>a  b c</p>',
    );
  });
});
