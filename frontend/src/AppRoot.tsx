import { useEffect } from 'react';
import { Menu } from 'lucide-react';
import { useAppStore } from './store';
import { markDefaultPrompted, useRecentFilesPersistence, useSettingsPersistence } from './settings';
import {
  handleOpenFile,
  loadFile,
  openInitialFile,
  subscribeDocumentEvents,
  useMarkdownRenderer,
  watchActiveTab,
} from './documents';
import { handleKeyDown } from './keyboard';
import { OpenFailureNotice, Sidebar, TabBar, Toolbar, WelcomeScreen } from './layout';
import { DocumentFailureBoundary, DocumentView, SearchBar, focusSearchField } from './view';
import { SetDefaultPrompt } from './dialogs';

const SEPARATOR = 'w-px h-5 bg-[var(--border-color)] shrink-0';

export default function AppRoot() {
  useSettingsPersistence();
  useRecentFilesPersistence();
  useMarkdownRenderer();
  const activeTabId = useAppStore((state) => state.activeTabId);
  const sidebarVisible = useAppStore((state) => state.sidebarVisible);
  const searchVisible = useAppStore((state) => state.searchVisible);
  const showSetDefault = useAppStore((state) => state.showSetDefault);
  const setSidebarVisible = useAppStore((state) => state.setSidebarVisible);
  const setShowSetDefault = useAppStore((state) => state.setShowSetDefault);

  useEffect(() => subscribeDocumentEvents(), []);

  useEffect(() => {
    void openInitialFile();
  }, []);

  useEffect(() => {
    void watchActiveTab();
  }, [activeTabId]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) =>
      handleKeyDown(event, {
        openFile: () => void handleOpenFile(loadFile),
        print: () => window.print(),
        focusSearch: focusSearchField,
      });
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  const closeSetDefaultPrompt = (dontShowAgain: boolean) => {
    setShowSetDefault(false);
    if (dontShowAgain) void markDefaultPrompted();
  };

  return (
    <div className="flex flex-col h-screen bg-[var(--bg-color)] text-[var(--text-color)] overflow-hidden">
      <div className="flex items-center h-10 bg-[var(--tab-bar-bg)] border-b border-[var(--border-color)] no-print shrink-0">
        <button
          className="p-2 hover:bg-[var(--tab-hover)] transition-colors shrink-0"
          title="Toggle Sidebar (Ctrl+B)"
          onClick={() => setSidebarVisible(!sidebarVisible)}
        >
          <Menu size={16} />
        </button>
        <div className={SEPARATOR} />
        <TabBar />
        <div className={SEPARATOR} />
        <Toolbar loadFile={loadFile} />
      </div>
      <div className="flex flex-1 overflow-hidden relative">
        {sidebarVisible && <Sidebar />}
        <main className="flex-1 relative overflow-hidden flex flex-col">
          {searchVisible && <SearchBar />}
          <div className="flex-1 overflow-y-auto w-full relative">
            {activeTabId !== null ? (
              <DocumentFailureBoundary>
                <DocumentView />
              </DocumentFailureBoundary>
            ) : (
              <WelcomeScreen loadFile={loadFile} />
            )}
          </div>
        </main>
      </div>
      <OpenFailureNotice />
      {showSetDefault && <SetDefaultPrompt onClose={closeSetDefaultPrompt} />}
    </div>
  );
}
