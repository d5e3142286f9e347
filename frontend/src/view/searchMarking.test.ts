import { describe, expect, it } from 'vitest';
import { escapeRegExp, markSearchMatches } from './searchMarking';

const CURRENT = 'background-color:#f97316;color:#000;border-radius:2px;padding:1px 2px';
const OTHER = 'background-color:#fbbf24;color:#000;border-radius:2px;padding:1px 2px';
const mark = (n: number, text: string, current = false) =>
  `<mark data-search="${n}" style="${current ? CURRENT : OTHER}">${text}</mark>`;

/** The marked texts in order, as they stand in the HTML. */
const markedTexts = (html: string) =>
  [...html.matchAll(/<mark data-search="\d+" style="[^"]*">(.*?)<\/mark>/g)].map((m) => m[1]);

describe('markSearchMatches', () => {
  it.each([
    ['an empty query', '<p>text</p>', ''],
    ['an empty document', '', 'text'],
  ])('leaves the HTML as it is for %s', (_, html, query) => {
    expect(markSearchMatches(html, query, 1)).toEqual({ displayHTML: html, matchCount: 0 });
  });

  it('numbers the matches in document order and colours the current one', () => {
    const html = '<p>one cat</p>\n<ul>\n<li>cat</li>\n<li>Cat cat</li>\n</ul>';
    const { displayHTML, matchCount } = markSearchMatches(html, 'cat', 2);
    expect(matchCount).toBe(4);
    expect(displayHTML).toBe(
      `<p>one ${mark(1, 'cat')}</p>\n<ul>\n<li>${mark(2, 'cat', true)}</li>\n<li>${mark(3, 'Cat')} ${mark(4, 'cat')}</li>\n</ul>`,
    );
  });

  it.each([
    ['a.b', '<p>a.b A.B axb</p>', ['a.b', 'A.B']],
    ['(x', '<p>(x) [x] (x</p>', ['(x', '(x']],
    ['[x]', '<p>(x) [x]</p>', ['[x]']],
    ['a\\b', '<p>a\\b ab</p>', ['a\\b']],
    ['$1', '<p>$1 and 1</p>', ['$1']],
  ])('searches for %s exactly as typed', (query, html, expected) => {
    expect(markedTexts(markSearchMatches(html, query, 0).displayHTML)).toEqual(expected);
  });

  it('marks the blanks of the text but not the line breaks between blocks', () => {
    const html = '<h1>A b</h1>\n<p>c d e</p>';
    const { displayHTML, matchCount } = markSearchMatches(html, ' ', 0);
    expect(matchCount).toBe(3);
    expect(displayHTML).toContain('</h1>\n<p>');
  });

  it.each([
    ['a word that is partly bold', '<p>foo <strong>bar</strong></p>', 'foo bar'],
    [
      'highlighter token boundaries',
      '<code><span class="hljs-keyword">const</span> x</code>',
      'const x',
    ],
    ['an attribute value', '<p><a href="/cat" title="cat">dog</a></p>', 'cat'],
    ['an alt text that holds ">"', '<p><img src="a.png" alt="x > cat"></p>', 'cat'],
    ['a comment', '<!-- cat > dog --><p>dog</p>', 'cat'],
    ['a tag name', '<p><strong>x</strong></p>', 'strong'],
  ])('finds nothing across or inside %s', (_, html, query) => {
    expect(markSearchMatches(html, query, 0)).toEqual({ displayHTML: html, matchCount: 0 });
  });

  it('keeps a tag whole when its quoted attribute holds ">"', () => {
    const html = '<p><img src="a.png" alt="x > cat"> cat</p>';
    expect(markSearchMatches(html, 'cat', 1).displayHTML).toBe(
      `<p><img src="a.png" alt="x > cat"> ${mark(1, 'cat', true)}</p>`,
    );
  });

  describe('character references', () => {
    const html = '<p>Q&#x26;A &#x3C;tag> &amp; &#38; caf&#xE9;</p>';

    it.each([
      ['&', ['&#x26;', '&amp;', '&#38;']],
      ['<tag>', ['&#x3C;tag>']],
      ['Q&A', ['Q&#x26;A']],
      ['café', ['caf&#xE9;']],
      ['CAFÉ', ['caf&#xE9;']],
    ])('finds %s as the reader sees it', (query, expected) => {
      expect(markedTexts(markSearchMatches(html, query, 0).displayHTML)).toEqual(expected);
    });

    it.each(['x2', '26', '#x', '3C', 'amp', ';'])('never splits a reference for %s', (query) => {
      expect(markSearchMatches(html, query, 0).matchCount).toBe(0);
    });

    it('leaves an unknown reference whole and unmatched', () => {
      const unknown = '<p>a &zork; b</p>';
      expect(markSearchMatches(unknown, 'zork', 0).matchCount).toBe(0);
      expect(markedTexts(markSearchMatches(unknown, 'a', 0).displayHTML)).toEqual(['a']);
    });
  });

  it.each([
    [false, ['Foo', 'foo', 'FOO']],
    [true, ['Foo']],
  ])('with Match Case %s marks %j', (matchCase, expected) => {
    const html = '<p>Foo foo FOO</p>';
    const { displayHTML } = markSearchMatches(html, 'Foo', 0, { matchCase });
    expect(markedTexts(displayHTML)).toEqual(expected);
  });
});

it('escapeRegExp puts a backslash before every pattern character', () => {
  expect(escapeRegExp('.*+?^${}()|[]\\x')).toBe('\\.\\*\\+\\?\\^\\$\\{\\}\\(\\)\\|\\[\\]\\\\x');
});
