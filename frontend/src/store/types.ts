import type { Heading } from '../pipeline';

export type Theme = 'light' | 'dark';

/** One open document. */
export interface Tab {
  id: string;
  path: string;
  name: string;
  rawMarkdown: string;
  /**
   * The rendered HTML in whole top-level parts, joined without a separator; kept as the parts
   * alone, so that the page holds one copy of the HTML besides the document itself.
   */
  renderedParts: readonly string[];
  /** The parts are the document's leading part alone: the rest is still being rendered. */
  leadingPartOnly?: boolean;
  headings: Heading[];
  /** Why the text could not be rendered, shown in place of the document; absent otherwise. */
  renderFailure?: string;
}

/** The active document's fields, derived from the active tab by `selectActiveTab`. */
export interface TabProjection {
  readonly currentFile: string | null;
  readonly rawMarkdown: string;
  readonly renderedParts: readonly string[];
  readonly leadingPartOnly?: boolean;
  readonly headings: readonly Heading[];
  readonly renderFailure?: string;
}

/** The parts of a tab that change while it is open; its path never does. */
export type TabContent = Pick<
  Tab,
  'rawMarkdown' | 'renderedParts' | 'leadingPartOnly' | 'headings' | 'renderFailure'
>;

export interface AppFields {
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
  updateActiveTab(update: Partial<TabContent>): void;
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
