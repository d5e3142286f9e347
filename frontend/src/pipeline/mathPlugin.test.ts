import { describe, expect, it } from 'vitest';
import type { Element, Root } from 'hast';
import rehypeKatex from 'rehype-katex';
import rehypeStringify from 'rehype-stringify';
import remarkMath from 'remark-math';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';
import { VFile } from 'vfile';
import { rehypeMath } from './mathPlugin';

const front = unified().use(remarkParse).use(remarkMath).use(remarkRehype);
const library = unified().use(rehypeKatex).use(rehypeStringify);
const kept = unified().use(rehypeMath).use(rehypeStringify);

function render(processor: typeof library, markdown: string) {
  const file = new VFile(markdown);
  const tree = processor.runSync(front.runSync(front.parse(markdown)), file) as Root;
  return { html: processor.stringify(tree), tree, messages: file.messages.length };
}

// What KaTeX writes: fractions, roots and stretched symbols (SVG), arrays, colours, spacing,
// boxes, accents, environments, and commands the default options refuse.
const ALL_KINDS = [
  'x^2',
  '\\frac{a}{b}',
  '\\sqrt[3]{x}',
  '\\overrightarrow{AB}',
  '\\widehat{xyz}',
  '\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}',
  '\\color{red}{x}',
  '\\cancel{x}',
  '\\boxed{x}',
  '\\xrightarrow{abc}',
  '\\overbrace{a+b}^{n}',
  '\\not=',
  '\\mathbb{R}',
  '\\begin{aligned}a&=b\\\\c&=d\\end{aligned}',
  '\\left(\\frac{a}{b}\\right)',
  '\\phantom{x}\\hspace{1em}\\rule{1em}{2em}',
  '\\begin{array}{c|c}a&b\\end{array}',
  '\\href{https://example.com}{a}',
  '\\includegraphics{x.png}',
  '\\colorbox{red}{x}\\fbox{y}',
  '\\binom{n}{k}\\lim_{x\\to 0}\\operatorname{sin}x',
  '\\verb|<&>|',
  '\\begin{cases}a&b\\\\c&d\\end{cases}',
  '\\raisebox{1em}{x}\\mathllap{y}',
  '\\text{ü → ∑ 😀}',
];

const fixtures: [string, string][] = [
  ['the same formula again', '$x^2$ and $x^2$, then $$x^2$$ and\n\n$$\nx^2\n$$\n'],
  ['inline and display of one source', '$\\frac{a}{b}$\n\n$$\n\\frac{a}{b}\n$$\n'],
  ['math fences', '```math\n\\sqrt{2}\n```\n\n```math\n\\sqrt{2}\n```\n\n`$\\sqrt{2}$`\n'],
  ['formulas that fail, twice', '$\\frac{$ and $\\frac{$ and $\\undefinedmacro$\n'],
  ['math in lists and quotes', '- $a_1$\n- $a_1$\n\n> $a_1$ and $$a_1$$\n'],
  [
    'formulas of one shape with other texts',
    '$x_1$ $x_2$ $y_9$ $\\sum_{i=0}^{10} i$ $\\sum_{j=0}^{20} j$ $\\text{a}$ $\\text{b c}$\n',
  ],
  [
    'texts KaTeX escapes',
    '$\\text{a < b > c}$ $\\text{"q" and \'s\'}$ $\\text{x \\& y}$ $\\text{a \\& b}$ $<$ $>$\n',
  ],
  [
    'a display formula with CRLF line ends',
    '$$\r\na \\\\\r\nb\r\n$$\r\n\r\n$$\r\nc \\\\\r\nd\r\n$$\r\n',
  ],
  [
    'one formula of each kind',
    ALL_KINDS.map((formula) => `$${formula}$ and $$${formula}$$`).join('\n\n'),
  ],
];

describe('the math step, with rendered formulas kept', () => {
  it.each(fixtures)('%s: as the library renders it, then again', (_, markdown) => {
    const expected = render(library, markdown);
    for (let round = 0; round < 2; round++) {
      const actual = render(kept, markdown);
      expect(actual.html).toBe(expected.html);
      expect(actual.messages).toBe(expected.messages);
    }
  });

  it('reports a formula that fails each time it is met', () => {
    expect(render(kept, '$\\frac{$ and $\\frac{$').messages).toBe(2);
    expect(render(kept, '$\\frac{$').messages).toBe(1);
  });

  it('gives each tree a formula of its own', () => {
    const first = render(kept, '$y_1$ and $y_1$');
    const paragraph = first.tree.children[0] as Element;
    const [one, , two] = paragraph.children as Element[];
    expect(one).not.toBe(two);
    for (const formula of [one, two]) {
      formula.children = [];
      formula.properties.className = ['changed'];
    }
    expect(render(kept, '$y_1$').html).toBe(render(library, '$y_1$').html);
  });
});
