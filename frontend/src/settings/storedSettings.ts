import type { Theme } from '../store';
import { getSettingsStore } from './settingsStore';

function unwrap(stored: unknown): { present: boolean; value?: unknown } {
  if (stored === null || typeof stored !== 'object' || !('value' in stored)) {
    return { present: false };
  }
  return { present: true, value: (stored as { value: unknown }).value };
}

export function acceptTheme(stored: unknown): Theme | undefined {
  const { value } = unwrap(stored);
  return value === 'light' || value === 'dark' ? value : undefined;
}

export function acceptFontSize(stored: unknown): number | undefined {
  const { value } = unwrap(stored);
  return typeof value === 'number' ? value : undefined;
}

export function acceptRecentFiles(stored: unknown): string[] | undefined {
  const { value } = unwrap(stored);
  return Array.isArray(value) ? (value as string[]) : undefined;
}

/** The prompt stays away only for a stored value that is true in the loose sense. */
export function promptWasAnswered(stored: unknown): boolean {
  const { present, value } = unwrap(stored);
  return present && value !== false && value !== 0 && value !== '' && value !== null;
}

export interface SettingsTarget {
  setTheme(theme: Theme): void;
  setFontSize(size: number): void;
  setRecentFiles(paths: string[]): void;
  setShowSetDefault(show: boolean): void;
}

/**
 * Reads the four settings one after another and applies the accepted ones. The first failure
 * skips the rest and is logged; the prompt then stays hidden.
 */
export async function loadStoredSettings(target: SettingsTarget): Promise<void> {
  try {
    const store = await getSettingsStore();
    const theme = acceptTheme(await store.get('theme'));
    if (theme !== undefined) target.setTheme(theme);
    const fontSize = acceptFontSize(await store.get('fontSize'));
    if (fontSize !== undefined) target.setFontSize(fontSize);
    const recentFiles = acceptRecentFiles(await store.get('recentFiles'));
    if (recentFiles !== undefined) target.setRecentFiles(recentFiles);
    if (!promptWasAnswered(await store.get('hasPromptedDefault'))) target.setShowSetDefault(true);
  } catch (error) {
    console.error('Failed to load store', error);
  }
}
