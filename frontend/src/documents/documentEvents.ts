import { activeTabOf, useAppStore, type Tab } from '../store';
import {
  NativeCommands,
  listen,
  onFileDrop,
  type BridgeEvent,
  type FileDropPayload,
  type Unlisten,
} from '../host';
import { isMarkdownPath } from './isMarkdownPath';
import { loadFile } from './loadFile';

// Counts the re-reads started. Reads run side by side on the native side and may answer in
// any order; only the latest one may set the text, or an earlier, older read answering last
// would leave the document as it stood before the last save.
let latestReload = 0;

/** Reads the tab's file again and shows the text when it changed, while the tab is in front. */
async function reloadActiveTab(tab: Tab): Promise<void> {
  const reload = ++latestReload;
  try {
    const text = await NativeCommands.readFile(tab.path);
    if (reload !== latestReload) return;
    // The text belongs to this tab only: a switch during the read drops it.
    const state = useAppStore.getState();
    if (state.activeTabId !== tab.id || activeTabOf(state)?.rawMarkdown === text) return;
    state.updateActiveTab({ rawMarkdown: text });
  } catch (error) {
    console.error('Failed to reload file', error);
  }
}

/** Re-reads the active document when the native side reports that its file changed. */
export async function handleFileChanged(event: BridgeEvent<string>): Promise<void> {
  const tab = activeTabOf(useAppStore.getState());
  if (tab === undefined || event.payload !== tab.path) return;
  await reloadActiveTab(tab);
}

/** Opens the document that a later launch of the program asked for. */
export function handleFileAssociationOpen(event: BridgeEvent<string>): void {
  const path = event.payload;
  if (typeof path === 'string' && path !== '' && isMarkdownPath(path)) void loadFile(path);
}

/** Opens the first path of a drop on the window when it names a Markdown file. */
export function handleDragDrop(event: BridgeEvent<FileDropPayload>): void {
  const payload = event.payload;
  if (payload.type !== 'drop' || !Array.isArray(payload.paths) || payload.paths.length === 0)
    return;
  const first = payload.paths[0];
  if (typeof first === 'string' && isMarkdownPath(first)) void loadFile(first);
}

/**
 * Subscribes the three handlers; the returned function unsubscribes each registration as
 * soon as it has completed.
 */
export function subscribeDocumentEvents(): () => void {
  let subscribed = true;
  const unlisteners: Unlisten[] = [];
  const keep = (registration: Promise<Unlisten>) => {
    void registration.then((unlisten) => {
      if (subscribed) unlisteners.push(unlisten);
      else unlisten();
    });
  };
  const endFileChanges = subscribeFileChangesWhileATabIsActive();
  keep(listen<string>('file-association-open', handleFileAssociationOpen));
  keep(onFileDrop(handleDragDrop));
  return () => {
    subscribed = false;
    endFileChanges();
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}

/**
 * Only the active tab's file is re-read, so the page listens for changes only while a tab is
 * active: once the last tab is closed, its file's watch (kept until the next open) sends the
 * page nothing.
 */
function subscribeFileChangesWhileATabIsActive(): () => void {
  let registration: Promise<Unlisten> | null = null;
  const follow = (tabActive: boolean) => {
    if (tabActive && registration === null) {
      registration = listen<string>('file-changed', (event) => void handleFileChanged(event));
    } else if (!tabActive && registration !== null) {
      void registration.then((unlisten) => unlisten());
      registration = null;
    }
  };
  follow(useAppStore.getState().activeTabId !== null);
  const unsubscribe = useAppStore.subscribe((state) => follow(state.activeTabId !== null));
  return () => {
    unsubscribe();
    follow(false);
  };
}

interface InitialFile {
  path: unknown;
  /** Its text, being read; absent when there is no file. */
  text?: Promise<string>;
}

// Asked for while the page is still starting, and taken by the next openInitialFile.
let prefetched: Promise<InitialFile> | null = null;

function askInitialFile(): Promise<InitialFile> {
  return NativeCommands.getInitialFile().then((path) => {
    if (typeof path !== 'string' || path === '') return { path };
    const text = NativeCommands.readFile(path);
    // A failed read is reported when the file is opened, not as a promise nobody awaited.
    text.catch(() => {});
    return { path, text };
  });
}

/**
 * Asks for the document named on the command line and starts reading it, so that the text is
 * on its way while the page is put together; openInitialFile then opens it.
 */
export function prefetchInitialFile(): void {
  prefetched ??= askInitialFile();
}

/** Opens the document named on the command line, once, whatever its suffix. */
export async function openInitialFile(): Promise<void> {
  const asked = prefetched ?? askInitialFile();
  prefetched = null;
  const { path, text } = await asked;
  if (typeof path === 'string' && text !== undefined) await loadFile(path, text);
}

// The tabs that have been in front. Only the active tab's file is watched, so a tab that comes
// to the front again may have missed changes; a tab in front for the first time was just read.
const shownTabs = new Set<string>();

/**
 * Moves the native watch to the active tab's file, then, for a tab that was in front before,
 * reads the file again as a change notice would. With no active tab the watch stays.
 */
export async function watchActiveTab(): Promise<void> {
  const { tabs, activeTabId } = useAppStore.getState();
  const tab = activeTabOf({ tabs, activeTabId });
  if (tab === undefined) return;
  for (const id of shownTabs) if (!tabs.some((open) => open.id === id)) shownTabs.delete(id);
  const returning = shownTabs.has(tab.id);
  shownTabs.add(tab.id);
  await NativeCommands.unwatchFile();
  await NativeCommands.watchFile(tab.path);
  // Read once the watch stands, so that no change falls between the read and the watch.
  if (returning) await reloadActiveTab(tab);
}
