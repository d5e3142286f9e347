// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { initialAppFields, useAppStore } from '../store';
import { openDocumentAt, showPendingFragment } from './documentFragment';

let scrolled: string[];

beforeEach(() => {
  useAppStore.setState({ ...initialAppFields, tabs: [], recentFiles: [] });
  scrolled = [];
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolled.push(this.id);
  };
});

afterEach(() => {
  document.body.innerHTML = '';
});

const HEADINGS = '<h2 id="intro">I</h2><h2 id="überblick">Ü</h2>';

/** An open that adds the document's tab, as yet without content. */
const openNew = async (path: string) => void useAppStore.getState().addTab(path, '# text');

function show(html: string) {
  document.body.innerHTML = html;
  useAppStore.getState().updateActiveTab({ renderedParts: [html] });
}

describe('openDocumentAt', () => {
  it('scrolls to the decoded fragment once the new document is shown', async () => {
    await openDocumentAt('/d/other.md', '%C3%BCberblick', openNew);
    expect(showPendingFragment('/d/other.md', false)).toBe(false);
    show(HEADINGS);
    expect(showPendingFragment('/d/other.md', true)).toBe(true);
    expect(scrolled).toEqual(['überblick']);
    expect(showPendingFragment('/d/other.md', true)).toBe(false);
    expect(scrolled).toEqual(['überblick']);
  });

  it('waits while another document is shown', async () => {
    await openDocumentAt('/d/other.md', 'intro', openNew);
    document.body.innerHTML = HEADINGS;
    expect(showPendingFragment('/d/elsewhere.md', true)).toBe(false);
    expect(showPendingFragment('/d/other.md', true)).toBe(true);
    expect(scrolled).toEqual(['intro']);
  });

  it('drops a fragment that names no element once the document has content', async () => {
    await openDocumentAt('/d/other.md', 'nowhere', openNew);
    show(HEADINGS);
    expect(showPendingFragment('/d/other.md', true)).toBe(false);
    document.body.innerHTML = '<h2 id="nowhere">N</h2>';
    expect(showPendingFragment('/d/other.md', true)).toBe(false);
    expect(scrolled).toEqual([]);
  });

  it('scrolls at once within the document already shown', async () => {
    await openNew('/d/doc.md');
    show(HEADINGS);
    await openDocumentAt('/d/doc.md', 'intro', async () => {});
    expect(scrolled).toEqual(['intro']);
  });

  it('forgets the fragment when the open fails', async () => {
    await openDocumentAt('/d/gone.md', 'intro', async () => {});
    document.body.innerHTML = HEADINGS;
    expect(showPendingFragment('/d/gone.md', true)).toBe(false);
    expect(scrolled).toEqual([]);
  });

  it('a link without a fragment clears one still waiting', async () => {
    await openDocumentAt('/d/other.md', 'intro', openNew);
    await openDocumentAt('/d/other.md', '', async () => {});
    document.body.innerHTML = HEADINGS;
    expect(showPendingFragment('/d/other.md', true)).toBe(false);
  });
});
