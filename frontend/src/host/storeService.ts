import { invoke } from './invoke';

export interface StoreOptions {
  autoSave: boolean;
  defaults: Record<string, unknown>;
}

/** A handle on one store held by the native settings store service. */
export class Store {
  private constructor(readonly rid: number) {}

  static async load(path: string, options: StoreOptions): Promise<Store> {
    const rid = await invoke<number>('plugin:store|load', { path, options });
    return new Store(rid);
  }

  /** The key's value, or undefined when the store has no such key. */
  async get<T = unknown>(key: string): Promise<T | undefined> {
    const [value, exists] = await invoke<[T, boolean]>('plugin:store|get', {
      rid: this.rid,
      key,
    });
    return exists ? value : undefined;
  }

  async set(key: string, value: unknown): Promise<void> {
    await invoke('plugin:store|set', { rid: this.rid, key, value });
  }

  async save(): Promise<void> {
    await invoke('plugin:store|save', { rid: this.rid });
  }
}
