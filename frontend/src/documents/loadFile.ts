import { NativeCommands } from '../host';
import { useAppStore } from '../store';
import { reportOpenFailure } from './openFailure';

/**
 * Opens a document by path, exactly as given: a tab that holds the path is activated,
 * otherwise the file is read (or `reading` is awaited, a read of it already started) into a
 * new active tab and put at the front of the recent files.
 * Either way the file ends up watched. Failures are logged, never thrown: a failed read
 * changes nothing, so the active document stays watched, and is shown in the window's notice.
 */
export async function loadFile(path: string, reading?: Promise<string>): Promise<void> {
  try {
    const existing = useAppStore.getState().tabs.find((tab) => tab.path === path);
    if (existing !== undefined) {
      useAppStore.getState().setActiveTab(existing.id);
      await NativeCommands.unwatchFile();
      await NativeCommands.watchFile(path);
      return;
    }
    let text: string;
    try {
      text = await (reading ?? NativeCommands.readFile(path));
    } catch (error) {
      reportOpenFailure(path, error);
      throw error;
    }
    await NativeCommands.unwatchFile();
    // Another open of this path (a double click on a link, a drop beside a later launch) may
    // have added its tab while this one waited: show that tab rather than a second copy.
    const added = useAppStore.getState().tabs.find((tab) => tab.path === path);
    if (added !== undefined) {
      useAppStore.getState().setActiveTab(added.id);
      await NativeCommands.watchFile(path);
      return;
    }
    useAppStore.getState().addTab(path, text);
    useAppStore.getState().addRecentFile(path);
    await NativeCommands.watchFile(path);
  } catch (error) {
    console.error('Failed to load file', error);
  }
}

/** Asks for a document with the open-file dialog and opens the choice; cancelling does nothing. */
export async function handleOpenFile(
  open: (path: string) => Promise<void> = loadFile,
): Promise<void> {
  const opened = await NativeCommands.openFileDialog();
  if (opened !== null) await open(opened.path);
}
