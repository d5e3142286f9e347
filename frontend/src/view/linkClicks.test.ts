// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { handleLinkClick, type LinkClickActions } from './linkClicks';

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

function clickLink(href: string | null, documentPath: string | null = '/home/u/notes/doc.md') {
  document.body.innerHTML =
    '<h2 id="überblick">Ü</h2><h2 id="intro">I</h2><div id="content"></div>';
  const content = document.getElementById('content')!;
  const anchor = document.createElement('a');
  if (href !== null) anchor.setAttribute('href', href);
  anchor.innerHTML = '<strong>label</strong>';
  content.append(anchor);
  const scrolled: string[] = [];
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolled.push(this.id);
  };
  const actions = {
    openExternal: vi.fn<LinkClickActions['openExternal']>(async () => {}),
    openDocument: vi.fn<LinkClickActions['openDocument']>(),
    documentPath: () => documentPath,
  };
  const bubbledToBody = vi.fn();
  document.body.addEventListener('click', bubbledToBody);
  content.addEventListener('click', (event) => handleLinkClick(event, actions));
  const event = new MouseEvent('click', { bubbles: true, cancelable: true });
  anchor.querySelector('strong')!.dispatchEvent(event);
  document.body.removeEventListener('click', bubbledToBody);
  return {
    prevented: event.defaultPrevented,
    bubbled: bubbledToBody.mock.calls.length > 0,
    actions,
    scrolled,
  };
}

describe('handleLinkClick', () => {
  it.each([
    'https://example.com/a?b#c',
    'http://example.com',
    'mailto:someone@example.com',
    'tel:12345',
  ])('hands %s to the shell and keeps the page', (href) => {
    const { prevented, bubbled, actions } = clickLink(href);
    expect(prevented).toBe(true);
    expect(bubbled).toBe(false);
    expect(actions.openExternal).toHaveBeenCalledWith(href);
    expect(actions.openDocument).not.toHaveBeenCalled();
  });

  it.each([
    ['#intro', ['intro']],
    ['#%C3%BCberblick', ['überblick']],
    ['#überblick', ['überblick']],
    ['#nowhere', []],
  ])('scrolls to the element that %s names', (href, expected) => {
    const { prevented, scrolled, actions } = clickLink(href);
    expect(prevented).toBe(true);
    expect(scrolled).toEqual(expected);
    expect(actions.openExternal).not.toHaveBeenCalled();
  });

  it.each([
    ['other.md', '/home/u/notes/other.md', ''],
    ['../Other%20Notes.MARKDOWN#part', '/home/u/Other Notes.MARKDOWN', 'part'],
    ['other.md?view=1#%C3%BCberblick', '/home/u/notes/other.md', '%C3%BCberblick'],
    ['/srv/docs/x.mdx', '/srv/docs/x.mdx', ''],
  ])('opens the Markdown document %s in a tab, with its fragment', (href, path, fragment) => {
    const { prevented, actions, scrolled } = clickLink(href);
    expect(prevented).toBe(true);
    expect(actions.openDocument).toHaveBeenCalledWith(path, fragment);
    expect(scrolled).toEqual([]);
  });

  it.each([
    ['a relative link to another kind of file', 'picture.png', '/home/u/doc.md'],
    ['a file URL', 'file:///home/u/other.md', '/home/u/doc.md'],
    ['an upper-case web scheme', 'HTTP://example.com', '/home/u/doc.md'],
    ['a script URL', 'javascript:alert(1)', '/home/u/doc.md'],
    ['a relative link with no document path', 'other.md', null],
    ['a document on a share', '\\\\host\\share\\other.md', '/home/u/doc.md'],
    ['a share, percent-encoded', '%5C%5Chost%5Cshare%5Cother.md', '/home/u/doc.md'],
    ['a share in long form', '\\\\?\\UNC\\host\\share\\other.md', '/home/u/doc.md'],
    ['a relative link in a document on a share', 'other.md', '\\\\host\\share\\doc.md'],
  ])('does nothing, and never navigates, for %s', (_, href, documentPath) => {
    const { prevented, actions } = clickLink(href, documentPath);
    expect(prevented).toBe(true);
    expect(actions.openExternal).not.toHaveBeenCalled();
    expect(actions.openDocument).not.toHaveBeenCalled();
  });

  it.each([
    ['no href', null],
    ['an empty href', ''],
  ])('leaves a link with %s alone', (_, href) => {
    const { prevented, bubbled } = clickLink(href);
    expect(prevented).toBe(false);
    expect(bubbled).toBe(true);
  });

  it('logs a refusal of the shell', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { actions } = clickLink('https://example.com');
    actions.openExternal.mockRejectedValueOnce('refused');
    document
      .querySelector('strong')!
      .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
    await Promise.resolve();
    await Promise.resolve();
    expect(error).toHaveBeenCalledWith('Failed to open external link', 'refused');
  });
});
