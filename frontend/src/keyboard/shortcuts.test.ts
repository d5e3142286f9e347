import { beforeEach, describe, expect, it, vi } from 'vitest';
import { initialAppFields, useAppStore, type AppFields } from '../store';
import { handleKeyDown } from './shortcuts';

interface Press {
  key: string;
  ctrl?: boolean;
  meta?: boolean;
  shift?: boolean;
  alt?: boolean;
}

function press({ key, ctrl = false, meta = false, shift = false, alt = false }: Press) {
  const event = {
    key,
    ctrlKey: ctrl,
    metaKey: meta,
    shiftKey: shift,
    altKey: alt,
    defaultPrevented: false,
    preventDefault() {
      event.defaultPrevented = true;
    },
  };
  const actions = { openFile: vi.fn(), print: vi.fn() };
  handleKeyDown(event as unknown as KeyboardEvent, actions);
  return { prevented: event.defaultPrevented, actions };
}

function openTabs(count: number, activeIndex = count - 1) {
  const ids = Array.from({ length: count }, (_, i) =>
    useAppStore.getState().addTab(`/d/${i}.md`, `# ${i}`),
  );
  useAppStore.getState().setActiveTab(ids[activeIndex]);
  return ids;
}

const pick = (keys: (keyof AppFields)[]) =>
  Object.fromEntries(keys.map((key) => [key, useAppStore.getState()[key]]));

beforeEach(() => {
  useAppStore.setState({ ...initialAppFields, tabs: [], recentFiles: [] });
});

describe('keys that match no row are left alone', () => {
  it.each<[string, Press]>([
    ['Ctrl+Shift+O', { key: 'O', ctrl: true, shift: true }],
    ['Ctrl+O with Caps Lock', { key: 'O', ctrl: true }],
    ['Ctrl+Shift+o with Caps Lock', { key: 'o', ctrl: true, shift: true }],
    ['Ctrl+W with Caps Lock', { key: 'W', ctrl: true }],
    ['Ctrl+Shift+W', { key: 'W', ctrl: true, shift: true }],
    ['Ctrl+Shift+F', { key: 'F', ctrl: true, shift: true }],
    ['Ctrl+F with Caps Lock', { key: 'F', ctrl: true }],
    ['Ctrl+T with Caps Lock', { key: 'T', ctrl: true }],
    ['Ctrl+P with Caps Lock', { key: 'P', ctrl: true }],
    ['Ctrl+B with Caps Lock', { key: 'B', ctrl: true }],
    ['Ctrl+T without Shift', { key: 't', ctrl: true }],
    ['Ctrl+R', { key: 'r', ctrl: true }],
    ['f without Ctrl', { key: 'f' }],
    ['Alt+f', { key: 'f', alt: true }],
  ])('%s', (_, keys) => {
    openTabs(2);
    const before = useAppStore.getState();
    const { prevented, actions } = press(keys);
    expect(prevented).toBe(false);
    expect(actions.openFile).not.toHaveBeenCalled();
    expect(actions.print).not.toHaveBeenCalled();
    expect(useAppStore.getState()).toBe(before);
  });
});

describe('rows with Ctrl or Meta', () => {
  it.each<[string, Press, 'openFile' | 'print']>([
    ['Ctrl+O opens the dialog', { key: 'o', ctrl: true }, 'openFile'],
    ['Meta+O opens the dialog', { key: 'o', meta: true }, 'openFile'],
    ['Ctrl+Alt+O ignores Alt', { key: 'o', ctrl: true, alt: true }, 'openFile'],
    ['Ctrl+P prints', { key: 'p', ctrl: true }, 'print'],
  ])('%s', (_, keys, action) => {
    const { prevented, actions } = press(keys);
    expect(prevented).toBe(true);
    expect(actions[action]).toHaveBeenCalledTimes(1);
  });

  it.each<[string, number, number, Press, number]>([
    ['Ctrl+Tab moves right', 3, 0, { key: 'Tab', ctrl: true }, 1],
    ['Ctrl+Tab wraps from the last to the first', 3, 2, { key: 'Tab', ctrl: true }, 0],
    ['Ctrl+Shift+Tab moves left', 3, 2, { key: 'Tab', ctrl: true, shift: true }, 1],
    [
      'Ctrl+Shift+Tab wraps from the first to the last',
      3,
      0,
      { key: 'Tab', ctrl: true, shift: true },
      2,
    ],
    ['Ctrl+Tab with one tab does nothing', 1, 0, { key: 'Tab', ctrl: true }, 0],
  ])('%s', (_, count, active, keys, expected) => {
    const ids = openTabs(count, active);
    expect(press(keys).prevented).toBe(true);
    expect(useAppStore.getState().activeTabId).toBe(ids[expected]);
  });

  it('Ctrl+W closes the active tab, and with no tab only prevents the default', () => {
    const ids = openTabs(3, 1);
    expect(press({ key: 'w', ctrl: true }).prevented).toBe(true);
    expect(useAppStore.getState().tabs.map((tab) => tab.id)).toEqual([ids[0], ids[2]]);
    expect(useAppStore.getState().activeTabId).toBe(ids[2]);
    useAppStore.setState({ tabs: [], activeTabId: null });
    const before = useAppStore.getState();
    expect(press({ key: 'w', ctrl: true }).prevented).toBe(true);
    expect(useAppStore.getState()).toBe(before);
  });

  it.each<[string, Partial<AppFields>, Press, Partial<AppFields>]>([
    ['Ctrl+F shows the search bar', {}, { key: 'f', ctrl: true }, { searchVisible: true }],
    [
      'Ctrl+F never hides it',
      { searchVisible: true },
      { key: 'f', ctrl: true },
      { searchVisible: true },
    ],
    [
      'Ctrl+B hides the sidebar',
      { sidebarVisible: true },
      { key: 'b', ctrl: true },
      { sidebarVisible: false },
    ],
    [
      'Ctrl+B shows it again',
      { sidebarVisible: false },
      { key: 'b', ctrl: true },
      { sidebarVisible: true },
    ],
    [
      'Ctrl+Shift+T turns dark',
      { theme: 'light' },
      { key: 'T', ctrl: true, shift: true },
      { theme: 'dark' },
    ],
    [
      'Ctrl+Shift+T with Caps Lock turns light',
      { theme: 'dark' },
      { key: 't', ctrl: true, shift: true },
      { theme: 'light' },
    ],
    ['Ctrl+= grows by 2', { fontSize: 15 }, { key: '=', ctrl: true }, { fontSize: 17 }],
    ['Ctrl++ grows by 2', { fontSize: 16 }, { key: '+', ctrl: true }, { fontSize: 18 }],
    ['Ctrl+= stops at 28', { fontSize: 28 }, { key: '=', ctrl: true }, { fontSize: 28 }],
    ['Ctrl+= from above 28 sets 28', { fontSize: 40 }, { key: '=', ctrl: true }, { fontSize: 28 }],
    ['Ctrl+- shrinks by 2', { fontSize: 16 }, { key: '-', ctrl: true }, { fontSize: 14 }],
    ['Ctrl+- stops at 12', { fontSize: 12 }, { key: '-', ctrl: true }, { fontSize: 12 }],
    ['Ctrl+0 resets to 16', { fontSize: 24 }, { key: '0', ctrl: true }, { fontSize: 16 }],
  ])('%s', (_, initial, keys, expected) => {
    useAppStore.setState(initial);
    expect(press(keys).prevented).toBe(true);
    expect(pick(Object.keys(expected) as (keyof AppFields)[])).toEqual(expected);
  });

  it('holding Ctrl+= steps up once per repeated keydown until 28', () => {
    useAppStore.setState({ fontSize: 20 });
    const sizes = Array.from({ length: 6 }, () => {
      press({ key: '=', ctrl: true });
      return useAppStore.getState().fontSize;
    });
    expect(sizes).toEqual([22, 24, 26, 28, 28, 28]);
  });
});

describe('Escape', () => {
  const searching: Partial<AppFields> = {
    searchVisible: true,
    searchQuery: 'cat',
    searchMatches: 3,
    currentMatch: 2,
  };

  it('closes a shown search and clears it, leaving the default alone', () => {
    useAppStore.setState(searching);
    expect(press({ key: 'Escape' }).prevented).toBe(false);
    expect(pick(['searchVisible', 'searchQuery', 'searchMatches', 'currentMatch'])).toEqual({
      searchVisible: false,
      searchQuery: '',
      searchMatches: 0,
      currentMatch: 0,
    });
  });

  it.each<[string, Partial<AppFields>, Press]>([
    ['while the bar is hidden', { ...searching, searchVisible: false }, { key: 'Escape' }],
    ['with Ctrl held', searching, { key: 'Escape', ctrl: true }],
    ['with Meta held', searching, { key: 'Escape', meta: true }],
  ])('does nothing %s', (_, initial, keys) => {
    useAppStore.setState(initial);
    const before = useAppStore.getState();
    expect(press(keys).prevented).toBe(false);
    expect(useAppStore.getState()).toBe(before);
  });
});
