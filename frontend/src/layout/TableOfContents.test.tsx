// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import type { Heading } from '../pipeline';
import { initialAppFields, useAppStore } from '../store';
import { DocumentView } from '../view';
import Sidebar from './Sidebar';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** Stands in for the web view's intersection observer, which jsdom lacks: tests report batches. */
class RecordingObserver {
  static all: RecordingObserver[] = [];
  /** The elements watched now, in the order they were first observed. */
  readonly observed: Element[] = [];
  /** Every call of `observe`. */
  observeCalls = 0;
  disconnected = false;
  constructor(
    private readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit | undefined,
  ) {
    RecordingObserver.all.push(this);
  }
  observe(element: Element) {
    this.observeCalls += 1;
    this.observed.push(element);
  }
  unobserve(element: Element) {
    this.observed.splice(this.observed.indexOf(element), 1);
  }
  disconnect() {
    this.disconnected = true;
  }
  /** One batch: for each heading id, whether its element is inside the band. */
  report(states: Record<string, boolean>) {
    this.reportTargets(
      Object.entries(states).map(([id, inside]) => [
        this.observed.find((element) => element.id === id)!,
        inside,
      ]),
    );
  }
  /** One batch for the given elements, watched or not. */
  reportTargets(states: [Element, boolean][]) {
    const entries = states.map(([target, isIntersecting]) => ({ target, isIntersecting }));
    this.callback(entries as IntersectionObserverEntry[], this as unknown as IntersectionObserver);
  }
}

const live = () => RecordingObserver.all.filter((observer) => !observer.disconnected);
const current = () => {
  expect(live()).toHaveLength(1);
  return live()[0];
};

const heading = (level: number, text: string, id = text.toLowerCase()): Heading => ({
  level,
  text,
  id,
});
const THREE = [heading(1, 'Alpha'), heading(2, 'Beta'), heading(2, 'Gamma')];
const htmlOf = (headings: Heading[]) =>
  headings.map((h) => `<h${h.level} id="${h.id}">${h.text}</h${h.level}><p>text</p>`).join('\n');

let root: Root;
let host: HTMLElement;

function Page() {
  const sidebarVisible = useAppStore((state) => state.sidebarVisible);
  return (
    <>
      {sidebarVisible && <Sidebar />}
      <DocumentView />
    </>
  );
}

/** Shows a document as the pipeline hands it over: its HTML and heading list in one change. */
async function showDocument(headings: Heading[], html: string | string[] = htmlOf(headings)) {
  await act(async () =>
    useAppStore.setState({
      tabs: [
        {
          id: 'tab-1',
          path: '/notes/a.md',
          name: 'a.md',
          rawMarkdown: '',
          renderedParts: typeof html === 'string' ? [html] : html,
          headings,
        },
      ],
      activeTabId: 'tab-1',
    }),
  );
}

const entries = () => [...host.querySelectorAll<HTMLAnchorElement>('.p-2.select-none > a')];
const highlighted = () =>
  entries()
    .filter((a) => a.className.includes('bg-[var(--link-color)]'))
    .map((a) => a.textContent);

beforeEach(async () => {
  RecordingObserver.all = [];
  vi.stubGlobal('IntersectionObserver', RecordingObserver);
  Element.prototype.scrollIntoView = vi.fn();
  useAppStore.setState({ ...initialAppFields, tabs: [], recentFiles: [] });
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  await act(async () => root.render(<Page />));
});

afterEach(async () => {
  await act(async () => root.unmount());
  host.remove();
  vi.unstubAllGlobals();
});

describe('the entries', () => {
  it('are links to the headings of all six levels, indented by level, none highlighted', async () => {
    const headings = [1, 2, 3, 4, 5, 6].map((level) =>
      heading(level, `Level ${level}`, `level-${level}`),
    );
    await showDocument(headings);
    expect(
      entries().map((a) => [
        a.getAttribute('href'),
        a.title,
        a.textContent,
        a.style.paddingLeft,
        a.className,
      ]),
    ).toEqual(
      [8, 20, 32, 44, 56, 68].map((inset, i) => [
        `#level-${i + 1}`,
        `Level ${i + 1}`,
        `Level ${i + 1}`,
        `${inset}px`,
        'block py-1 px-2 rounded text-sm overflow-clip text-ellipsis whitespace-nowrap hover:bg-[var(--hover-bg)] text-[var(--text-color)]',
      ]),
    );
    expect(host.querySelector('.w-64')!.className).toBe(
      'w-64 h-full bg-[var(--sidebar-bg)] border-r border-[var(--border-color)] flex flex-col flex-shrink-0 no-print',
    );
    expect(host.querySelector('.w-64 > div')!.className).toBe('flex-1 overflow-y-auto');
  });

  it('follow each field of a new list, whose entries are new objects', async () => {
    await showDocument(THREE);
    const [alpha, beta, gamma] = THREE;
    const next = [{ ...alpha }, { ...beta, text: 'Beta two' }, { ...gamma, level: 3, id: 'g' }];
    await showDocument(next, htmlOf(next));
    expect(
      entries().map((a) => [a.getAttribute('href'), a.textContent, a.style.paddingLeft]),
    ).toEqual([
      ['#alpha', 'Alpha', '8px'],
      ['#beta', 'Beta two', '20px'],
      ['#g', 'Gamma', '32px'],
    ]);
  });

  it('the highlighted entry takes the active classes', async () => {
    await showDocument(THREE);
    await act(async () => current().report({ alpha: false, beta: true, gamma: false }));
    const beta = entries()[1];
    expect(beta.className).toBe(
      'block py-1 px-2 rounded text-sm overflow-clip text-ellipsis whitespace-nowrap bg-[var(--link-color)] text-white font-medium',
    );
    expect(highlighted()).toEqual(['Beta']);
  });

  it.each([
    ['no document open', null],
    ['a document without headings', '<p>only text</p>'],
  ])('with %s say that there are no headings', async (_, html) => {
    if (html !== null) await showDocument([], html);
    const note = host.querySelector('.w-64 > div > div')!;
    expect(note.className).toBe('p-4 text-sm text-gray-500 text-center mt-10');
    expect(note.textContent).toBe('No headings found in this document.');
    expect(entries()).toEqual([]);
  });
});

describe('the scroll-spy', () => {
  it('observes every heading that has an element, through one observer of the top fifth', async () => {
    await showDocument([...THREE, heading(3, 'Nowhere')], htmlOf(THREE));
    const observer = current();
    expect(observer.options).toEqual({ rootMargin: '0px 0px -80% 0px' });
    expect(observer.observed.map((element) => element.id)).toEqual(['alpha', 'beta', 'gamma']);
  });

  // Each step is one batch of the observer and the highlight after it.
  it.each([
    [
      'the earlier of two headings in the band wins',
      [[{ alpha: true, beta: true, gamma: false }, 'Alpha']],
    ],
    [
      'inside a long section the last highlight stays',
      [
        [{ alpha: true, beta: false, gamma: false }, 'Alpha'],
        [{ alpha: false }, 'Alpha'],
        [{ beta: true }, 'Beta'],
      ],
    ],
    [
      'scrolling back up highlights the earlier heading as soon as it enters',
      [
        [{ alpha: false, beta: false, gamma: true }, 'Gamma'],
        [{ beta: true }, 'Beta'],
        [{ alpha: true }, 'Alpha'],
      ],
    ],
    ['a first batch with no heading in the band highlights none', [[{ alpha: false }, null]]],
  ] as [string, [Record<string, boolean>, string | null][]][])('%s', async (_, steps) => {
    await showDocument(THREE);
    for (const [batch, expected] of steps) {
      await act(async () => current().report(batch));
      expect(highlighted()).toEqual(expected === null ? [] : [expected]);
    }
  });

  it('follows a new heading list, keeping the highlight until a new heading reports', async () => {
    await showDocument(THREE);
    const observer = current();
    await act(async () => observer.report({ beta: true }));
    // Another document that also has a heading "Beta", and one that has not.
    await showDocument([heading(1, 'Beta'), heading(1, 'Delta')]);
    expect(current()).toBe(observer);
    expect(observer.observed.map((element) => element.id)).toEqual(['beta', 'delta']);
    expect(highlighted()).toEqual(['Beta']);
    await showDocument([heading(1, 'Epsilon')]);
    expect(highlighted()).toEqual([]);
    await act(async () => observer.report({ epsilon: false }));
    expect(highlighted()).toEqual([]);
    await act(async () => observer.report({ epsilon: true }));
    expect(highlighted()).toEqual(['Epsilon']);
  });

  it('watches the new elements when the view fills its container again with the same headings', async () => {
    await showDocument(THREE);
    const observer = current();
    const oldBeta = observer.observed[1];
    // A new result for the same headings: the view puts the changed HTML in anew.
    await showDocument(THREE, `${htmlOf(THREE)}\n<p>more</p>`);
    expect(host.querySelector('.markdown-body')?.textContent).toMatch(/more$/);
    expect(current()).toBe(observer);
    expect(observer.observed.map((element) => element.id)).toEqual(['alpha', 'beta', 'gamma']);
    expect(observer.observed[1]).not.toBe(oldBeta);
    expect(observer.observed.every((element) => element.isConnected)).toBe(true);
  });

  it('does not go over its entries again when the container is filled again', async () => {
    // The list the store holds, counting how often the sidebar lists it.
    const list = Object.assign([...THREE], { map: vi.fn(Array.prototype.map) });
    await showDocument(list);
    const listed = list.map.mock.calls.length;
    await showDocument(list, `${htmlOf(THREE)}\n<p>more</p>`);
    expect(host.querySelector('.markdown-body')?.textContent).toMatch(/more$/);
    expect(list.map.mock.calls.length).toBe(listed);
    await act(async () => current().report({ beta: true }));
    expect(highlighted()).toEqual(['Beta']);
  });

  it('observes only the headings that changed', async () => {
    const [alpha, beta, gamma] = THREE;
    await showDocument(THREE, [htmlOf([alpha]), `\n${htmlOf([beta, gamma])}`]);
    const observer = current();
    const [keptAlpha, keptBeta] = observer.observed;
    // Gamma's heading is made anew; Beta's, in the same changed part, stays as it was.
    const changed = htmlOf([beta, gamma]).replace('>Gamma<', '><em>Gamma</em><');
    await showDocument(THREE, [htmlOf([alpha]), `\n${changed}<p>more</p>`]);
    expect(observer.observed[0]).toBe(keptAlpha);
    expect(observer.observed[1]).toBe(keptBeta);
    expect(observer.observeCalls).toBe(3 + 1);
    await act(async () => observer.report({ alpha: true }));
    expect(highlighted()).toEqual(['Alpha']);
  });

  it('ignores a batch for heading elements that left the page', async () => {
    await showDocument(THREE);
    const observer = current();
    const oldGamma = observer.observed[2];
    await showDocument(THREE, `${htmlOf(THREE)}\n<p>more</p>`);
    await act(async () => observer.reportTargets([[oldGamma, true]]));
    expect(highlighted()).toEqual([]);
    await act(async () => observer.report({ beta: true }));
    expect(highlighted()).toEqual(['Beta']);
  });

  it('goes with the hidden sidebar and starts with no highlight when it is shown again', async () => {
    await showDocument(THREE);
    await act(async () => current().report({ gamma: true }));
    await act(async () => useAppStore.setState({ sidebarVisible: false }));
    expect(live()).toEqual([]);
    await act(async () => useAppStore.setState({ sidebarVisible: true }));
    expect(highlighted()).toEqual([]);
    await act(async () => current().report({ alpha: true }));
    expect(highlighted()).toEqual(['Alpha']);
  });

  it('finds a heading inside the document whose id the page also uses', async () => {
    const page = document.createElement('div');
    page.id = 'root';
    document.body.prepend(page);
    try {
      await showDocument([heading(1, 'Root'), heading(2, 'Leaf')]);
      const observed = current().observed;
      expect(observed.map((element) => element.tagName)).toEqual(['H1', 'H2']);
      await act(async () => current().report({ root: false, leaf: true }));
      expect(highlighted()).toEqual(['Leaf']);
      await act(async () => entries()[0].click());
      expect(Element.prototype.scrollIntoView).toHaveBeenCalledTimes(1);
      expect(vi.mocked(Element.prototype.scrollIntoView).mock.contexts[0]).toBe(observed[0]);
    } finally {
      page.remove();
    }
  });
});

describe('a click on an entry', () => {
  function click(entry: HTMLAnchorElement): MouseEvent {
    const event = new MouseEvent('click', { bubbles: true, cancelable: true });
    act(() => {
      entry.dispatchEvent(event);
    });
    return event;
  }

  it('scrolls its heading smoothly to the top and highlights it at once, without navigating', async () => {
    await showDocument(THREE);
    await act(async () => current().report({ alpha: true }));
    const event = click(entries()[2]);
    expect(event.defaultPrevented).toBe(true);
    expect(Element.prototype.scrollIntoView).toHaveBeenCalledWith({
      behavior: 'smooth',
      block: 'start',
    });
    expect(vi.mocked(Element.prototype.scrollIntoView).mock.contexts[0]).toBe(
      host.querySelector('#gamma'),
    );
    expect(highlighted()).toEqual(['Gamma']);
  });

  it('on a heading that is not in the page only prevents the navigation', async () => {
    await showDocument([...THREE, heading(2, 'Nowhere')], htmlOf(THREE));
    await act(async () => current().report({ alpha: true }));
    const event = click(entries()[3]);
    expect(event.defaultPrevented).toBe(true);
    expect(Element.prototype.scrollIntoView).not.toHaveBeenCalled();
    expect(highlighted()).toEqual(['Alpha']);
  });
});
