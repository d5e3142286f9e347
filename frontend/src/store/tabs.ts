import type { Tab } from './types';

export const MAX_RECENT_FILES = 10;

/** The tab's label: the last piece of the path at either separator, or "untitled". */
export function tabName(path: string): string {
  const pieces = path.split(/[/\\]/);
  return pieces[pieces.length - 1] || 'untitled';
}

/** Which tab becomes active when the tab at `closedIndex` goes from `remaining`'s list. */
export function nextActiveAfterClose(
  remaining: Tab[],
  closedIndex: number,
  closedWasActive: boolean,
  activeTabId: string | null,
): string | null {
  if (!closedWasActive) return activeTabId;
  if (remaining.length === 0) return null;
  if (closedIndex >= remaining.length) return remaining[remaining.length - 1].id;
  return remaining[closedIndex].id;
}

export function withRecentFile(recent: string[], path: string): string[] {
  return [path, ...recent.filter((entry) => entry !== path)].slice(0, MAX_RECENT_FILES);
}
