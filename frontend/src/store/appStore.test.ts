import { beforeEach, describe, expect, it, vi } from 'vitest';
import { initialAppFields, useAppStore } from './appStore';
import { selectActiveTab } from './activeTab';
import type { Heading } from '../pipeline';

const store = () => useAppStore.getState();
const active = () => selectActiveTab(store());

beforeEach(() => {
  useAppStore.setState({ ...initialAppFields, tabs: [], recentFiles: [] });
});

function openTabs(...paths: string[]): string[] {
  return paths.map((path) => store().addTab(path, `# ${path}`));
}

describe('tab ids', () => {
  it('start at tab-1 on a fresh page and are never reused after closing', async () => {
    vi.resetModules();
    const fresh = (await import('./appStore')).useAppStore;
    const ids = ['a', 'b', 'c'].map((p) => fresh.getState().addTab(p, ''));
    expect(ids).toEqual(['tab-1', 'tab-2', 'tab-3']);
    ids.forEach((id) => fresh.getState().closeTab(id));
    expect(fresh.getState().addTab('d', '')).toBe('tab-4');
  });

  it('differ for the same path added twice', () => {
    const [a, b] = openTabs('/x.md', '/x.md');
    expect(a).not.toBe(b);
    expect(store().tabs).toHaveLength(2);
  });
});

describe('addTab', () => {
  it.each([
    ['/home/u/notes.md', 'notes.md'],
    ['C:\\docs\\readme.md', 'readme.md'],
    ['C:\\docs/mixed\\last/piece.md', 'piece.md'],
    ['/home/u/dir/', 'untitled'],
    ['C:\\docs\\', 'untitled'],
    ['', 'untitled'],
    ['plain.md', 'plain.md'],
  ])('names %j as %j', (path, name) => {
    store().addTab(path, '');
    expect(store().tabs.at(-1)!.name).toBe(name);
  });

  it('appends, activates and mirrors the new tab', () => {
    openTabs('/a.md');
    const id = store().addTab('/b.md', '# B');
    const s = store();
    const a = active();
    expect(s.tabs.map((t) => t.path)).toEqual(['/a.md', '/b.md']);
    expect(s.activeTabId).toBe(id);
    expect([a.currentFile, a.rawMarkdown, a.renderedParts, a.headings]).toEqual([
      '/b.md',
      '# B',
      [],
      [],
    ]);
  });
});

describe('closeTab', () => {
  it.each([
    ['the active middle tab', 1, 1, 2],
    ['the active last tab', 2, 2, 1],
    ['the active first tab', 0, 0, 1],
    ['an inactive tab', 0, 2, 2],
  ])('closing %s picks the right next tab', (_, closeIndex, activeIndex, expectedActive) => {
    const ids = openTabs('/a.md', '/b.md', '/c.md');
    store().setActiveTab(ids[activeIndex]);
    store().closeTab(ids[closeIndex]);
    const s = store();
    expect(s.activeTabId).toBe(ids[expectedActive]);
    expect(active().currentFile).toBe(['/a.md', '/b.md', '/c.md'][expectedActive]);
    expect(s.tabs.map((t) => t.id)).toEqual(ids.filter((id) => id !== ids[closeIndex]));
  });

  it('closing the only tab leaves the empty projection', () => {
    const [id] = openTabs('/a.md');
    store().updateActiveTab({
      renderedParts: ['<p>x</p>'],
      headings: [{ level: 1, text: 'x', id: 'x' }],
    });
    store().closeTab(id);
    const { activeTabId, tabs } = store();
    const { currentFile, rawMarkdown, renderedParts, headings } = active();
    expect({ activeTabId, currentFile, rawMarkdown, renderedParts, headings, tabs }).toEqual({
      activeTabId: null,
      currentFile: null,
      rawMarkdown: '',
      renderedParts: [],
      headings: [],
      tabs: [],
    });
  });

  it('an unknown id changes nothing and calls no subscriber', () => {
    openTabs('/a.md');
    const before = store();
    const listener = vi.fn();
    const unsubscribe = useAppStore.subscribe(listener);
    store().closeTab('tab-999999');
    unsubscribe();
    expect(listener).not.toHaveBeenCalled();
    expect(store()).toBe(before);
  });
});

describe('setActiveTab', () => {
  it('mirrors the tab, and the empty projection for an unknown id', () => {
    const [a] = openTabs('/a.md', '/b.md');
    store().setActiveTab(a);
    expect(active().currentFile).toBe('/a.md');
    store().setActiveTab('tab-unknown');
    expect(store().activeTabId).toBe('tab-unknown');
    expect(active().currentFile).toBeNull();
    expect(active().rawMarkdown).toBe('');
  });
});

describe('selectActiveTab', () => {
  it('gives one record per state of the active tab, so subscribers can compare by identity', () => {
    expect(active()).toBe(active());
    const [a, b] = openTabs('/a.md', '/b.md');
    const first = active();
    store().setSearchQuery('x');
    store().addRecentFile('/a.md');
    expect(active()).toBe(first);
    store().updateActiveTab({ renderedParts: ['<p>B</p>'] });
    expect(active()).not.toBe(first);
    expect(active().renderedParts).toEqual(['<p>B</p>']);
    store().setActiveTab(a);
    expect(active().currentFile).toBe('/a.md');
    store().setActiveTab(b);
    expect(active().renderedParts).toEqual(['<p>B</p>']);
  });

  it('gives one empty record without a tab, which no reader can change', () => {
    const empty = active();
    openTabs('/a.md');
    store().closeTab(store().activeTabId!);
    expect(active()).toBe(empty);
    expect(() => (empty.headings as Heading[]).push({ level: 1, text: 'x', id: 'x' })).toThrow();
    expect(active().headings).toEqual([]);
  });
});

describe('updateActiveTab', () => {
  it('does nothing without an active tab', () => {
    const before = store();
    store().updateActiveTab({ rawMarkdown: 'x' });
    expect(store()).toBe(before);
  });

  it('replaces only the active tab record and mirrors the given fields', () => {
    const [a, b] = openTabs('/a.md', '/b.md');
    const headings: Heading[] = [{ level: 2, text: 'T', id: 't' }];
    store().updateActiveTab({ renderedParts: ['<h2 id="t">T</h2>'], headings });
    const tabsBefore = store().tabs;
    const tabABefore = tabsBefore[0];
    store().updateActiveTab({ rawMarkdown: '## T\nmore' });
    const s = store();
    const mirrored = active();
    expect(s.tabs).not.toBe(tabsBefore);
    expect(s.tabs[0]).toBe(tabABefore);
    expect(s.tabs[1]).not.toBe(tabsBefore[1]);
    expect(s.tabs[1]).toMatchObject({ id: b, path: '/b.md', rawMarkdown: '## T\nmore', headings });
    expect([
      mirrored.rawMarkdown,
      mirrored.renderedParts,
      mirrored.headings,
      mirrored.currentFile,
    ]).toEqual(['## T\nmore', ['<h2 id="t">T</h2>'], headings, '/b.md']);
    expect(mirrored.headings).toBe(headings);
    expect(a).toBe(s.tabs[0].id);
  });
});

describe('recent files', () => {
  it('moves a known path to the front, cuts to ten, and compares case-sensitively', () => {
    for (let i = 1; i <= 10; i++) store().addRecentFile(`/f${i}.md`);
    store().addRecentFile('/f3.md');
    expect(store().recentFiles.slice(0, 3)).toEqual(['/f3.md', '/f10.md', '/f9.md']);
    expect(store().recentFiles).toHaveLength(10);
    store().addRecentFile('/F3.md');
    expect(store().recentFiles[0]).toBe('/F3.md');
    expect(store().recentFiles).toContain('/f3.md');
    expect(store().recentFiles).not.toContain('/f1.md');
  });

  it('setRecentFiles keeps a long list whole until the next addRecentFile', () => {
    const many = Array.from({ length: 15 }, (_, i) => `/p${i}.md`);
    store().setRecentFiles(many);
    expect(store().recentFiles).toHaveLength(15);
    store().addRecentFile('/new.md');
    expect(store().recentFiles).toEqual(['/new.md', ...many.slice(0, 9)]);
  });
});

it('plain setters set their field unchecked, each making a new state record', () => {
  const before = store();
  store().setFontSize(40);
  store().setTheme('dark');
  store().setSidebarVisible(false);
  store().setSearchVisible(true);
  store().setSearchQuery('abc');
  store().setSearchMatches(3);
  store().setCurrentMatch(2);
  store().setShowSetDefault(true);
  const s = store();
  expect(s).not.toBe(before);
  expect(s).toMatchObject({
    fontSize: 40,
    theme: 'dark',
    sidebarVisible: false,
    searchVisible: true,
    searchQuery: 'abc',
    searchMatches: 3,
    currentMatch: 2,
    showSetDefault: true,
  });
});
