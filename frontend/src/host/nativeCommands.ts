import { invoke } from './invoke';

/** What the open-file dialog answers when a file was chosen. */
export interface OpenedFile {
  path: string;
  content: string;
}

// One call per method, no handling: a command's failure string reaches the caller unchanged.
export const NativeCommands = {
  openFileDialog: () => invoke<OpenedFile | null>('open_file_dialog', {}),
  readFile: (path: string) => invoke<string>('read_file', { path }),
  watchFile: (path: string) => invoke<null>('watch_file', { path }),
  unwatchFile: () => invoke<null>('unwatch_file', {}),
  openDefaultAppsSettings: () => invoke<null>('open_default_apps_settings', {}),
  getInitialFile: () => invoke<string | null>('get_initial_file', {}),
} as const;
