import { useAppStore, type AppState } from '../store';
import { DEFAULT_FONT_SIZE, largerFontSize, smallerFontSize, toggledTheme } from '../settings';

export interface ShortcutActions {
  openFile(): void;
  print(): void;
}

interface ShortcutRow {
  matches(event: KeyboardEvent): boolean;
  run(state: AppState, actions: ShortcutActions, event: KeyboardEvent): void;
}

function cycleTabs(state: AppState, backwards: boolean): void {
  const count = state.tabs.length;
  const index = state.tabs.findIndex((tab) => tab.id === state.activeTabId);
  if (count < 2 || index === -1) return;
  const next = backwards ? (index - 1 + count) % count : (index + 1) % count;
  state.setActiveTab(state.tabs[next].id);
}

// Tried in this order while Ctrl or Meta is held. Key values are the characters the keys
// produce, so Shift or Caps Lock turn a letter into its capital, which matches no row but the
// theme toggle's.
const ROWS_WITH_CONTROL: ShortcutRow[] = [
  { matches: (e) => e.key === 'o' && !e.shiftKey, run: (_, actions) => actions.openFile() },
  {
    matches: (e) => e.key === 'w',
    run: (state) => {
      if (state.activeTabId !== null) state.closeTab(state.activeTabId);
    },
  },
  { matches: (e) => e.key === 'Tab', run: (state, _, e) => cycleTabs(state, e.shiftKey) },
  { matches: (e) => e.key === 'f', run: (state) => state.setSearchVisible(true) },
  { matches: (e) => e.key === 'p', run: (_, actions) => actions.print() },
  {
    matches: (e) => (e.key === 't' || e.key === 'T') && e.shiftKey,
    run: (state) => state.setTheme(toggledTheme(state.theme)),
  },
  {
    matches: (e) => e.key === '=' || e.key === '+',
    run: (state) => state.setFontSize(largerFontSize(state.fontSize)),
  },
  {
    matches: (e) => e.key === '-',
    run: (state) => state.setFontSize(smallerFontSize(state.fontSize)),
  },
  { matches: (e) => e.key === '0', run: (state) => state.setFontSize(DEFAULT_FONT_SIZE) },
  {
    matches: (e) => e.key === 'b',
    run: (state) => state.setSidebarVisible(!state.sidebarVisible),
  },
];

/** The window-wide shortcuts, acting on the store as it is at the key press. */
export function handleKeyDown(event: KeyboardEvent, actions: ShortcutActions): void {
  const state = useAppStore.getState();
  if (event.ctrlKey || event.metaKey) {
    const row = ROWS_WITH_CONTROL.find((candidate) => candidate.matches(event));
    if (row === undefined) return;
    event.preventDefault();
    row.run(state, actions, event);
    return;
  }
  if (event.key === 'Escape' && state.searchVisible) {
    state.setSearchVisible(false);
    state.setSearchQuery('');
    state.setSearchMatches(0);
    state.setCurrentMatch(0);
  }
}
