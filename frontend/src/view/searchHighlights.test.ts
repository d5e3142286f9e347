// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderMarkdown } from '../pipeline';
import { markSearchMatches } from './searchMarking';
import { SearchHighlights, takeOut, type SearchState } from './searchHighlights';

/** What the string marking makes of the HTML, read back through the same parser. */
function expected(html: string, state: SearchState): { html: string; count: number } {
  const { displayHTML, matchCount } = markSearchMatches(html, state.query, state.currentMatch, {
    matchCase: state.matchCase,
  });
  const parsed = document.createElement('div');
  parsed.innerHTML = displayHTML;
  return { html: parsed.innerHTML, count: matchCount };
}

function container(html: string): HTMLDivElement {
  const root = document.createElement('div');
  root.innerHTML = html;
  document.body.append(root);
  return root;
}

function block(html: string): DocumentFragment {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content;
}

const state = (query: string, currentMatch = 1, matchCase = false): SearchState => ({
  query,
  matchCase,
  currentMatch,
});

/** Typing the query letter by letter, Match Case on and off, stepping, then emptying the field. */
const session = (query: string): SearchState[] => [
  ...[...query].map((_, i) => state(query.slice(0, i + 1))),
  state(query, 1, true),
  state(query, 1, false),
  state(query, 2),
  state(query, 3),
  state(query, 99),
  state(query.slice(0, -1), 3),
  state(''),
  state(query, 2),
];

const MARKDOWN = `# The cat's page

A *cat* and **a CAT** sat with <kbd>cat</kbd> keys: [cat](https://cat.example/cat "cat").

| cat | dog |
|-----|-----|
| Cat & dog | a < b > c |

\`\`\`js
const cat = "cat"; // cat
\`\`\`

Math $c_a t = cat$ and Q&A, caf\u00e9, CAF\u00c9.

$$
\\frac{cat}{2}
$$

- cat
  - nested **ca**t

Footnote[^cat] here.

[^cat]: The cat note.

<details><summary>cat</summary>

Hidden cat.

</details>
`;

const HTML_FIXTURES: [string, string][] = [
  ['character references', '<p>Q&#x26;A &#x3C;tag> &amp; &#38; caf&#xE9; &#x1F600; &nbsp;cat</p>'],
  ['an attribute and a comment', '<p><a href="/cat" title="cat">dog cat</a><!-- cat --> cat</p>'],
  [
    'nested inline elements',
    '<p>c<strong>a<em>t</em></strong> cat<em>cat</em>cat<code>catcat</code></p>',
  ],
  [
    'KaTeX-like markup',
    '<p><span class="katex"><span class="katex-mathml"><math><semantics><mrow><mi>c</mi></mrow><annotation encoding="application/x-tex">cat</annotation></semantics></math></span><span class="katex-html" aria-hidden="true"><span class="mord mathnormal">c</span><span class="mord mathnormal">a</span></span></span> cat</p>',
  ],
];

/** A clock that is past every deadline when asked, so that each call and slice does the least
 *  it may and the rest waits for later slices. */
function cutEverySliceShort(): void {
  let now = 0;
  vi.spyOn(performance, 'now').mockImplementation(() => (now += 1000));
}

// Everything runs with the real clock and again with every slice cut short, which puts most of
// the work in later slices.
describe.each([
  ['', false],
  [' with every slice cut short', true],
])('SearchHighlights%s', (_, hasty) => {
  beforeEach(() => {
    if (hasty) cutEverySliceShort();
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });
  let fixtures: [string, string][];
  beforeAll(async () => {
    fixtures = [...HTML_FIXTURES, ['the pipeline', (await renderMarkdown(MARKDOWN)).html]];
  });

  it.each(['cat', 'a c', '&', '<', 'café', 'é'])(
    'marks as the string marking does while %j is typed, toggled and stepped through',
    async (query) => {
      for (const [name, html] of fixtures) {
        const root = container(html);
        const highlights = new SearchHighlights(root);
        // Counts are whole once the index is.
        await highlights.settled();
        for (const step of session(query)) {
          const count = highlights.update(step);
          await highlights.settled();
          const want = expected(html, step);
          expect({ name, step, html: root.innerHTML, count }).toEqual({ name, step, ...want });
        }
        highlights.clear();
        await highlights.settled();
        expect(root.innerHTML).toBe(expected(html, state('')).html);
        root.remove();
      }
    },
  );

  // Each change is done on the marked container and on an unmarked copy; marking the copy
  // from scratch is what the container must show.
  const BLOCKS = '<p>one cat</p><p>two cat cat</p><p>three cat</p><p>four</p><p>five cat</p>';
  it.each<[string, (root: HTMLElement) => void]>([
    ['a middle block replaced', (root) => root.children[1].replaceWith(block('<p>cat</p>'))],
    [
      'blocks appended',
      (root) => root.append(block('<p>six cat</p><ul><li>cat <b>cat</b></li></ul>')),
    ],
    ['blocks inserted first', (root) => root.prepend(block('<h1>cat</h1>'))],
    ['blocks removed', (root) => [root.children[0], root.children[2]].forEach((b) => b.remove())],
    ['a block moved', (root) => root.append(root.children[1])],
    ['the text of a marked block replaced', (root) => (root.children[2].textContent = 'cat cat')],
    ['text inside a block', (root) => root.children[3].append(' cat', block('<i>cat</i>'))],
    ['everything replaced', (root) => (root.innerHTML = '<p>cat new cat</p>')],
    ['everything taken out', (root) => root.replaceChildren()],
    [
      'everything replaced in one call',
      (root) => root.replaceChildren(block('<p>a cat</p><p>cat <b>cat</b></p>')),
    ],
    [
      'a block wrapped',
      (root) => {
        const wrapper = document.createElement('blockquote');
        root.children[1].replaceWith(wrapper);
        wrapper.append(block('<p>cat</p>'), root.ownerDocument.createTextNode('cat'));
      },
    ],
  ])('after %s shows what marking the new content gives', async (_, change) => {
    for (const current of [1, 3, 6]) {
      const root = container(BLOCKS);
      const copy = container(BLOCKS);
      const highlights = new SearchHighlights(root);
      highlights.update(state('cat', current));
      await highlights.settled();
      change(root);
      change(copy);
      highlights.contentChanged();
      // The count is whole once the new content is indexed.
      const count = await highlights.settled();
      expect({ html: root.innerHTML, count }).toEqual(
        expected(copy.innerHTML, state('cat', current)),
      );
      // The next keystroke sees the new content too.
      expect(highlights.update(state('ca', current))).toBe(
        expected(copy.innerHTML, state('ca')).count,
      );
      await highlights.settled();
      expect(root.innerHTML).toBe(expected(copy.innerHTML, state('ca', current)).html);
      root.remove();
      copy.remove();
    }
  });

  // Thousands of text nodes, so that their texts are joined into several strings, and changes
  // before, inside and after those strings.
  it('counts and marks a long content right as it changes between keystrokes', async () => {
    const html = Array.from({ length: 4500 }, (_, i) => `<p>cat ${i}</p>`).join('');
    const root = container(html);
    const copy = container(html);
    const highlights = new SearchHighlights(root);
    await highlights.settled();
    const steps: [string, ((root: HTMLElement) => void) | null][] = [
      ['49', (root) => root.children[2500].replaceWith(block('<p>cat cat 49</p>'))],
      ['cat 4', (root) => root.children[10].remove()],
      ['cat 49', (root) => root.append(block('<p>last cat 49</p>'))],
      ['cat 499', null],
      ['t 4', (root) => root.children[4095].after(block('<p>cat 4 <b>cat 4</b></p>'))],
      ['at 4', null],
    ];
    for (const [query, change] of steps) {
      change?.(root);
      change?.(copy);
      highlights.update(state(query, 3));
      const count = await highlights.settled();
      // Plain text: the string marking's HTML is what the marked content serializes to.
      const { displayHTML, matchCount } = markSearchMatches(copy.innerHTML, query, 3);
      expect({ query, html: root.innerHTML, count }).toEqual({
        query,
        html: displayHTML,
        count: matchCount,
      });
    }
    root.remove();
    copy.remove();
  });

  it('takes changes made before a keystroke into that keystroke', async () => {
    const root = container('<p>cat</p>');
    const highlights = new SearchHighlights(root);
    highlights.update(state('cat'));
    await highlights.settled();
    root.append(block('<p>a cat</p>'));
    expect(highlights.update(state('cat', 2))).toBe(2);
    await highlights.settled();
    expect(root.innerHTML).toBe(expected('<p>cat</p><p>a cat</p>', state('cat', 2)).html);
  });

  it('restyles the two marks concerned when only the current match moves', async () => {
    const root = container(BLOCKS);
    const highlights = new SearchHighlights(root);
    highlights.update(state('cat', 2));
    await highlights.settled();
    const marks = [...root.querySelectorAll('mark')];
    const styles = marks.map((mark) => mark.getAttribute('style'));
    highlights.update(state('cat', 4));
    expect([...root.querySelectorAll('mark')]).toEqual(marks);
    const changed = marks.filter((mark, i) => mark.getAttribute('style') !== styles[i]);
    expect(changed.map((mark) => mark.dataset.search)).toEqual(['2', '4']);
  });

  it('leaves the nodes of unchanged text alone, renumbering marks after a change in place', async () => {
    const root = container(BLOCKS);
    const highlights = new SearchHighlights(root);
    const [, , third, fourth] = root.children;
    const fourthText = fourth.firstChild;
    highlights.update(state('three'));
    await highlights.settled();
    // Only the third block's text matched.
    expect(fourth.firstChild).toBe(fourthText);
    expect(root.children[1].childNodes.length).toBe(1);

    highlights.update(state('cat'));
    await highlights.settled();
    const lastMark = root.children[4].querySelector('mark');
    const thirdMark = third.querySelector('mark');
    root.children[1].replaceWith(block('<p>cat cat cat</p>'));
    highlights.contentChanged();
    await highlights.settled();
    expect(fourth.firstChild).toBe(fourthText);
    expect(third.querySelector('mark')).toBe(thirdMark);
    expect(root.children[4].querySelector('mark')).toBe(lastMark);
    expect(lastMark?.dataset.search).toBe('6');
  });

  it('clear merges the text back into the nodes it started as', async () => {
    const root = container('<p>a cat and a cat</p>');
    const text = root.firstChild?.firstChild;
    const highlights = new SearchHighlights(root);
    highlights.update(state('cat'));
    await highlights.settled();
    highlights.clear();
    await highlights.settled();
    expect(root.firstChild?.childNodes.length).toBe(1);
    expect(root.firstChild?.firstChild).toBe(text);
    expect(highlights.contentChanged()).toBe(0);
  });

  describe('diagrams and charts', () => {
    const SOURCE = 'graph TD\nA[cat] --> B[cat]\n';
    const HTML = `<p>cat</p><pre><code class="language-mermaid">${SOURCE}</code></pre><p>cat</p>`;
    const drawn = (html: string) => () => block(html);
    it.each<[string, () => Node]>([
      [
        'a drawn diagram',
        drawn(
          `<div class="mermaid-diagram" data-mermaid-rendered="1" data-mermaid-source="${SOURCE}"><svg><text>cat</text></svg></div>`,
        ),
      ],
      [
        'a diagram error',
        drawn(
          `<pre class="mermaid-error" data-mermaid-rendered="1">Mermaid render error:\ncat\n\nSource:\n${SOURCE}</pre>`,
        ),
      ],
      [
        'a chart',
        drawn(
          `<div class="vega-chart" data-vega-rendered="1" data-vega-source="${SOURCE}" data-vega-mode="vega-lite"></div>`,
        ),
      ],
      [
        'a chart error',
        drawn(
          `<pre class="vega-error" data-vega-rendered="1">Vega render error:\ncat\n\nSource:\n${SOURCE}</pre>`,
        ),
      ],
    ])('count the source matches of %s without marking anything in it', async (_, drawing) => {
      const root = container(HTML);
      const highlights = new SearchHighlights(root);
      await highlights.settled();
      expect(highlights.update(state('cat', 4))).toBe(4);
      // The drawing pass reads the source as the document has it.
      expect(root.querySelector('code')?.textContent).toBe(SOURCE);

      root.querySelector('pre')?.replaceWith(drawing());
      expect(highlights.contentChanged()).toBe(4);
      await highlights.settled();
      const shown = () =>
        [...root.querySelectorAll('mark')].map((mark) => [
          mark.dataset.search,
          mark.style.backgroundColor,
        ]);
      expect(shown()).toEqual([
        ['1', 'rgb(251, 191, 36)'],
        ['4', 'rgb(249, 115, 22)'],
      ]);
      // Content drawn into it later is not searched either.
      root.children[1].append(block('<span>cat</span>'));
      expect(highlights.update(state('cat', 2))).toBe(4);
      await highlights.settled();
      expect(shown()).toEqual([
        ['1', 'rgb(251, 191, 36)'],
        ['4', 'rgb(251, 191, 36)'],
      ]);

      // A change of theme turns the drawing back into its source block.
      root.children[1].replaceWith(
        block(`<pre><code class="language-mermaid">${SOURCE}</code></pre>`),
      );
      expect(highlights.contentChanged()).toBe(4);
      await highlights.settled();
      expect(root.innerHTML).toBe(expected(HTML, state('cat', 2)).html);
    });
  });
});

describe('SearchHighlights in slices', () => {
  beforeEach(cutEverySliceShort);
  afterEach(() => {
    vi.restoreAllMocks();
  });
  const PARAGRAPHS = '<p>cat dog cat</p>'.repeat(200);
  const markAt = (root: HTMLElement, n: number) => {
    const mark = root.querySelector<HTMLElement>(`mark[data-search="${n}"]`);
    return mark && [mark.textContent, mark.style.backgroundColor];
  };

  it.each<[string, SearchState, SearchState]>([
    ['another query', state('cat', 1), state('dog', 2)],
    ['the same query, another current match', state('cat', 1), state('cat', 399)],
    ['an emptied field', state('cat', 3), state('')],
    ['Match Case turned on', state('CAT', 1), state('CAT', 1, true)],
  ])('a state of %s taking over unfinished work leaves only its own marks', async (_, a, b) => {
    const root = container(PARAGRAPHS);
    const highlights = new SearchHighlights(root);
    // Before the index is built, as well as after.
    for (const built of [false, true]) {
      if (built) await highlights.settled();
      highlights.update(a);
      // The first state is still being put in.
      expect(root.querySelectorAll('mark').length).toBeLessThan(400);
      highlights.update(b);
      const count = await highlights.settled();
      expect({ html: root.innerHTML, count }).toEqual(expected(PARAGRAPHS, b));
      highlights.clear();
      await highlights.settled();
    }
    root.remove();
  });

  it('has the current match marked, and no older mark of its number, when update returns', async () => {
    const root = container(PARAGRAPHS);
    const highlights = new SearchHighlights(root);
    await highlights.settled();
    const CURRENT = 'rgb(249, 115, 22)';
    highlights.update(state('cat', 1));
    expect(markAt(root, 1)).toEqual(['cat', CURRENT]);
    // The 'cat' marks numbered 150 and 399 stand before the 'dog' marks that take the numbers.
    await highlights.settled();
    highlights.update(state('dog', 150));
    expect(markAt(root, 150)).toEqual(['dog', CURRENT]);
    expect(root.querySelector(`mark[data-search="150"]`)?.parentElement).toBe(root.children[149]);
    // Stepped before the marks are all in, and again after.
    highlights.update(state('dog', 7));
    expect(markAt(root, 7)).toEqual(['dog', CURRENT]);
    await highlights.settled();
    expect(root.querySelectorAll('mark[style*="#f97316"]').length).toBe(1);
    highlights.update(state('dog', 200));
    expect(markAt(root, 200)).toEqual(['dog', CURRENT]);
    expect(root.querySelectorAll('mark[style*="#f97316"]').length).toBe(1);
    root.remove();
  });

  it('numbers content that goes in before the content around it is indexed at its place', async () => {
    const SOURCE = 'graph TD\nA[cat]\n';
    const root = container(
      `${'<p>cat</p>'.repeat(40)}<div><p>cat</p><pre><code class="language-mermaid">${SOURCE}</code></pre><p>cat</p></div>`,
    );
    const highlights = new SearchHighlights(root);
    // The first paragraph is indexed; the rest waits.
    highlights.update(state('cat', 1));
    // Drawn while the block around it waits, and more content after it.
    root
      .querySelector('pre')
      ?.replaceWith(
        block(
          `<div class="mermaid-diagram" data-mermaid-rendered="1" data-mermaid-source="${SOURCE}"><svg></svg></div>`,
        ),
      );
    root.append(block('<p>cat</p><p>cat</p>'));
    highlights.update(state('cat', 43));
    expect(await highlights.settled()).toBe(45);
    const numbers = [...root.querySelectorAll('mark')].map((mark) => Number(mark.dataset.search));
    // The drawing's source match is 42, and nothing in it is marked.
    expect(numbers).toEqual([...Array(45).keys()].map((i) => i + 1).filter((n) => n !== 42));
    expect(root.querySelector('mark[data-search="43"]')?.parentElement).toBe(
      root.querySelector('div > p:last-child'),
    );
    root.remove();
  });

  it('follows content changes made while marks are going in', async () => {
    const root = container(PARAGRAPHS);
    const copy = container(PARAGRAPHS);
    const highlights = new SearchHighlights(root);
    await highlights.settled();
    highlights.update(state('cat', 5));
    for (const target of [root, copy]) {
      target.children[3].replaceWith(block('<p>cat cat cat</p>'));
      target.children[150].remove();
      target.append(block('<p>dog cat</p>'));
    }
    highlights.contentChanged();
    const count = await highlights.settled();
    expect({ html: root.innerHTML, count }).toEqual(expected(copy.innerHTML, state('cat', 5)));
    root.remove();
    copy.remove();
  });
});

describe('SearchHighlights on a content that grows while it is indexed', () => {
  // Thousands of nodes in the tests' DOM: generous for a busy machine.
  const timeout = 30_000;
  it(
    'finds what the whole content holds, its texts joined as the index goes',
    { timeout },
    async () => {
      // Several thousand text nodes: more than one stretch of joined texts.
      const part = '<p>cat <em>dog</em> cat</p>'.repeat(1500);
      const root = container(part);
      const highlights = new SearchHighlights(root);
      for (let turn = 0; turn < 3; turn++) await new Promise((resolve) => setTimeout(resolve, 0));
      root.append(block(part));
      highlights.update(state('cat', 2));
      root.append(block('<p>cat</p>'));
      highlights.contentChanged();
      const count = await highlights.settled();
      expect({ html: root.innerHTML, count }).toEqual(
        expected(`${part}${part}<p>cat</p>`, state('cat', 2)),
      );
      root.remove();
    },
  );
});

describe('takeOut', () => {
  const items = ['a', 'b', 'c', 'd', 'e', 'f'];
  it.each<[string, string[], string[], number]>([
    ['a run in the middle', ['c', 'd'], ['a', 'b', 'e', 'f'], 2],
    ['a run named out of order', ['e', 'c', 'd'], ['a', 'b', 'f'], 2],
    ['the first and the last', ['a', 'f'], ['b', 'c', 'd', 'e'], 0],
    ['everything', [...items].reverse(), [], 0],
    ['some that are not there', ['x', 'b', 'c'], ['a', 'd', 'e', 'f'], 1],
    ['only ones that are not there', ['x'], items, -1],
    ['nothing', [], items, -1],
  ])('takes out %s', (_, gone, rest, first) => {
    const list = [...items];
    expect(takeOut(list, new Set(gone))).toBe(first);
    expect(list).toEqual(rest);
  });
});
