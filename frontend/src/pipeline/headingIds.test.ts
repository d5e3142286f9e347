import { describe, expect, it } from 'vitest';
import { makeHeadingSlug } from './headingSlug';
import { renderMarkdown } from './renderMarkdown';

describe('makeHeadingSlug', () => {
  it.each([
    ['Hello, World!', 'hello-world'],
    ['A - B', 'a---b'],
    ['Q&A: Tips', 'qa-tips'],
    ['1.2 Release Notes', '12-release-notes'],
    ['Überblick', 'überblick'],
    ['  lead and trail  ', '-lead-and-trail-'],
    ['tab\tno-break\u00a0ideographic\u3000end', 'tab-no-break-ideographic-end'],
    ['日本語 テキスト', '日本語-テキスト'],
    ['snake_case ΣΑΣ', 'snake_case-σας'],
    ['emoji 🎉 and é (e\u0301)', 'emoji--and-é-e'],
    ['!!!', ''],
  ])('%j gives %j', (text, slug) => {
    expect(makeHeadingSlug(text)).toBe(slug);
  });
});

describe('headingIdPlugin', () => {
  it('de-duplicates with -1, -2 and checks the suffixed slug again', async () => {
    const { headings } = await renderMarkdown('# Intro\n\n## Intro\n\n### Intro\n\n# Intro 1\n');
    expect(headings.map((h) => h.id)).toEqual(['intro', 'intro-1', 'intro-2', 'intro-1-1']);
  });

  it('falls back to heading-<index>, which is de-duplicated too', async () => {
    const { headings } = await renderMarkdown('# Heading 3\n\n## a\n\n## b\n\n## ?!\n');
    expect(headings.map((h) => h.id)).toEqual(['heading-3', 'a', 'b', 'heading-3-1']);
  });

  it('collects text and inline code only, and writes the id on the element', async () => {
    const { html, headings } = await renderMarkdown(
      '## Use `foo` here\n\n# Sum $x^2$ now\n\n# $y$\n\n### ![pic](a.png) caption[^n] <b>bold</b>\n\n[^n]: note\n',
    );
    expect(headings).toEqual([
      { level: 2, text: 'Use foo here', id: 'use-foo-here' },
      { level: 1, text: 'Sum  now', id: 'sum-now' },
      { level: 1, text: '', id: 'heading-2' },
      { level: 3, text: ' caption bold', id: '-caption-bold' },
    ]);
    expect(html).toContain('<h2 id="use-foo-here">Use <code>foo</code> here</h2>');
    expect(html).toContain('<h1 id="heading-2">');
    // The footnote caption is no heading of the list and keeps its own id.
    expect(html).toContain('<h2 class="sr-only" id="footnote-label">Footnotes</h2>');
  });

  it('finds nested headings in order, with setext levels', async () => {
    const { headings } = await renderMarkdown(
      'Top\n===\n\n> # Quoted\n\n- # In list\n\nSub\n---\n\nx[^a]\n\n[^a]: # In note\n',
    );
    expect(headings.map((h) => [h.level, h.text])).toEqual([
      [1, 'Top'],
      [1, 'Quoted'],
      [1, 'In list'],
      [2, 'Sub'],
      [1, 'In note'],
    ]);
  });

  it('starts afresh on every run', async () => {
    await renderMarkdown('# Same\n\n# Same\n');
    const { headings } = await renderMarkdown('# Same\n');
    expect(headings).toEqual([{ level: 1, text: 'Same', id: 'same' }]);
  });

  it('gives runs at the same time a heading list each', async () => {
    const [a, b] = await Promise.all([renderMarkdown('# A\n\n# A\n'), renderMarkdown('# B\n')]);
    expect(a.headings.map((h) => h.id)).toEqual(['a', 'a-1']);
    expect(b.headings.map((h) => h.id)).toEqual(['b']);
    expect(a.headings).not.toBe(b.headings);
  });
});
