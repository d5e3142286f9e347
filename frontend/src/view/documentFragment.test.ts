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

  describe('while the rest of the document is still going in', () => {
    // The document area stopped at its end with the heading `below` pixels under its top.
    function layOut(below: number, atEnd: boolean) {
      const area = document.getElementById('area')!;
      Object.defineProperties(area, {
        scrollTop: { configurable: true, value: atEnd ? 600 : 0 },
        clientHeight: { configurable: true, value: 400 },
        scrollHeight: { configurable: true, value: 1000 },
      });
      area.getBoundingClientRect = () => ({ top: 50 }) as DOMRect;
      document.getElementById('intro')!.getBoundingClientRect = () =>
        ({ top: 50 + below }) as DOMRect;
    }

    beforeEach(async () => {
      await openDocumentAt('/d/other.md', 'intro', openNew);
      document.body.innerHTML = `<div id="area" style="overflow-y: auto">${HEADINGS}</div>`;
    });

    it.each([
      ['fell short at the end of the page', 300, true, ['intro', 'intro']],
      ['reached the place', 0, true, ['intro']],
      ['is still on its way', 300, false, ['intro']],
    ])(
      'goes there again once the page is longer when the first scroll %s',
      (_, below, atEnd, expected) => {
        expect(showPendingFragment('/d/other.md', false)).toBe(true);
        layOut(below, atEnd);
        showPendingFragment('/d/other.md', false);
        expect(scrolled).toEqual(expected);
        // Complete: the last look goes there again, then the place is forgotten.
        expect(showPendingFragment('/d/other.md', true)).toBe(true);
        expect(scrolled).toEqual([...expected, 'intro']);
        layOut(300, true);
        expect(showPendingFragment('/d/other.md', true)).toBe(false);
      },
    );

    it('gives up going there again once the reader scrolls', () => {
      expect(showPendingFragment('/d/other.md', false)).toBe(true);
      window.dispatchEvent(new Event('wheel'));
      layOut(300, true);
      expect(showPendingFragment('/d/other.md', true)).toBe(false);
      expect(scrolled).toEqual(['intro']);
    });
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
