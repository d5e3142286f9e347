// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { headingElementFinder } from './headingElements';

afterEach(() => {
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

function page(html: string) {
  document.body.innerHTML = `<div id="root"><h1 id="title">Page</h1></div><div id="content">${html}</div>`;
  const container = document.getElementById('content')!;
  return { container, find: headingElementFinder(container) };
}

describe('the heading element finder', () => {
  it.each([
    ['a heading of the document', '<h2 id="part">Part</h2>', 'part', 'H2'],
    ['a heading whose id the page bears first', '<h2 id="root">Root</h2>', 'root', 'H2'],
    ['an id no element bears', '<h2 id="part">Part</h2>', 'later', null],
    ['an id only the page bears', '<h2 id="part">Part</h2>', 'title', null],
  ])('%s', (_, html, id, tag) => {
    const { find } = page(html);
    expect(find(id)?.tagName ?? null).toBe(tag);
  });

  it('does not walk the container for an id that no element bears', () => {
    const { container, find } = page('<h2 id="part">Part</h2>');
    const walk = vi.spyOn(container, 'querySelectorAll');
    expect(find('still-to-come')).toBeNull();
    expect(find('part')?.textContent).toBe('Part');
    expect(walk).not.toHaveBeenCalled();
  });
});
