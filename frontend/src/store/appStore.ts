import { create } from 'zustand';
import type { AppFields, AppState, Tab } from './types';
import { nextActiveAfterClose, tabName, withRecentFile } from './tabs';

// Grows for the page's lifetime so that no tab id is ever handed out twice.
let nextTabNumber = 1;

export const initialAppFields: AppFields = {
  tabs: [],
  activeTabId: null,
  recentFiles: [],
  theme: 'light',
  fontSize: 16,
  sidebarVisible: true,
  searchVisible: false,
  searchQuery: '',
  searchMatches: 0,
  currentMatch: 0,
  showSetDefault: false,
};

export const useAppStore = create<AppState>()((set, get) => ({
  ...initialAppFields,

  addTab(path, rawMarkdown) {
    const id = `tab-${nextTabNumber}`;
    nextTabNumber += 1;
    const tab: Tab = {
      id,
      path,
      name: tabName(path),
      rawMarkdown,
      renderedParts: [],
      headings: [],
    };
    set((state) => ({ tabs: [...state.tabs, tab], activeTabId: id }));
    return id;
  },

  closeTab(id) {
    const { tabs, activeTabId } = get();
    const index = tabs.findIndex((tab) => tab.id === id);
    if (index < 0) return;
    const remaining = tabs.filter((tab) => tab.id !== id);
    const nextActive = nextActiveAfterClose(remaining, index, id === activeTabId, activeTabId);
    set({ tabs: remaining, activeTabId: nextActive });
  },

  setActiveTab(id) {
    set({ activeTabId: id });
  },

  updateActiveTab(update) {
    const { tabs, activeTabId } = get();
    if (activeTabId === null) return;
    set({ tabs: tabs.map((tab) => (tab.id === activeTabId ? { ...tab, ...update } : tab)) });
  },

  addRecentFile(path) {
    set((state) => ({ recentFiles: withRecentFile(state.recentFiles, path) }));
  },

  setRecentFiles: (recentFiles) => set({ recentFiles }),
  setTheme: (theme) => set({ theme }),
  setFontSize: (fontSize) => set({ fontSize }),
  setSidebarVisible: (sidebarVisible) => set({ sidebarVisible }),
  setSearchVisible: (searchVisible) => set({ searchVisible }),
  setSearchQuery: (searchQuery) => set({ searchQuery }),
  setSearchMatches: (searchMatches) => set({ searchMatches }),
  setCurrentMatch: (currentMatch) => set({ currentMatch }),
  setShowSetDefault: (showSetDefault) => set({ showSetDefault }),
}));
