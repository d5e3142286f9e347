import { Store } from '../host';

/** How every setting is kept in the store file. */
export interface StoredValue<T> {
  value: T;
}

export function storedValue<T>(value: T): StoredValue<T> {
  return { value };
}

// The one load of the page's lifetime; kept also when it failed, so nothing retries.
let settingsStorePromise: Promise<Store> | undefined;

export function getSettingsStore(): Promise<Store> {
  settingsStorePromise ??= Store.load('store.json', { autoSave: false, defaults: {} });
  return settingsStorePromise;
}

/** Sets one setting and saves the store; a failure is dropped, the page keeps its value. */
export async function writeSetting(key: string, value: unknown): Promise<void> {
  try {
    const store = await getSettingsStore();
    await store.set(key, storedValue(value));
    await store.save();
  } catch {
    // Not kept; nothing to tell the user.
  }
}

/** Records that the default-app prompt is not to return. Never fails to its caller. */
export async function markDefaultPrompted(): Promise<void> {
  await writeSetting('hasPromptedDefault', true);
}
