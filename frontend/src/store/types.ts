import type { Heading } from '../pipeline';

export type Theme = 'light' | 'dark';

/** One open document. */
export interface Tab {
  id: string;
  path: string;
  name: string;
  rawMarkdown: string;
  renderedHTML: string;
  headings: Heading[];
}

/** The top-level fields that mirror the active tab. */
export interface TabProjection {
  currentFile: string | null;
  rawMarkdown: string;
  renderedHTML: string;
  headings: Heading[];
}

export interface AppFields extends TabProjection {
  tabs: Tab[];
  activeTabId: string | null;
  recentFiles: string[];
  theme: Theme;
  fontSize: number;
  sidebarVisible: boolean;
  searchVisible: boolean;
  searchQuery: string;
  searchMatches: number;
  currentMatch: number;
  showSetDefault: boolean;
}

export interface AppActions {
  /** Appends a tab, makes it active and returns its id. */
  addTab(path: string, rawMarkdown: string): string;
  closeTab(id: string): void;
  setActiveTab(id: string): void;
  updateActiveTab(update: Partial<Tab>): void;
  addRecentFile(path: string): void;
  setRecentFiles(paths: string[]): void;
  setTheme(theme: Theme): void;
  setFontSize(size: number): void;
  setSidebarVisible(visible: boolean): void;
  setSearchVisible(visible: boolean): void;
  setSearchQuery(query: string): void;
  setSearchMatches(count: number): void;
  setCurrentMatch(index: number): void;
  setShowSetDefault(show: boolean): void;
}

export type AppState = AppFields & AppActions;
