import { useSyncExternalStore } from 'react';

/** The document container as the document view last filled it; a new record per filling. */
export interface DocumentContent {
  /** The container, or null while no document view is shown. */
  container: HTMLElement | null;
}

let current: DocumentContent = { container: null };
const listeners = new Set<() => void>();

/**
 * Called by the document view each time it has put new HTML into its container, and with
 * null when it goes. Whoever works on the elements inside (the sidebar observes the
 * headings) hears of it here: they are new elements after every filling.
 */
export function announceDocumentContent(container: HTMLElement | null): void {
  current = { container };
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

const snapshot = () => current;

/** The latest filling of the document container; the component renders again after each. */
export function useDocumentContent(): DocumentContent {
  return useSyncExternalStore(subscribe, snapshot, snapshot);
}
