import { useSyncExternalStore } from 'react';

// Closed until the stored settings have been read (or reading failed): nothing is written
// before, so a first write can never replace a stored value that was not read yet.
let finished = false;
const listeners = new Set<() => void>();

export function markSettingsLoadFinished(): void {
  if (finished) return;
  finished = true;
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

const snapshot = () => finished;

/** True once writing settings has begun. */
export function useSettingsWritable(): boolean {
  return useSyncExternalStore(subscribe, snapshot, snapshot);
}
