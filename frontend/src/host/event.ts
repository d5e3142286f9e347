// Native events arrive through a function the host calls in the main frame; each goes to the
// listeners present at that moment and is otherwise lost.

export interface BridgeEvent<T> {
  payload: T;
}

export type EventHandler<T> = (event: BridgeEvent<T>) => void;
export type Unlisten = () => void;

type AnyHandler = EventHandler<unknown>;

const listeners = new Map<string, Set<AnyHandler>>();

/** Delivers one event to the current listeners of its name. */
export function deliverEvent(name: string, payload: unknown): void {
  const handlers = listeners.get(name);
  if (!handlers) return;
  for (const handler of [...handlers]) {
    try {
      handler({ payload });
    } catch (error) {
      console.error(error);
    }
  }
}

function installEntryPoint(): void {
  const w = globalThis as { __QUILLMERE_EVENT__?: (name: string, payload: unknown) => void };
  w.__QUILLMERE_EVENT__ = deliverEvent;
}

installEntryPoint();

export async function listen<T>(name: string, handler: EventHandler<T>): Promise<Unlisten> {
  let handlers = listeners.get(name);
  if (!handlers) {
    handlers = new Set();
    listeners.set(name, handlers);
  }
  // Each subscription owns its own entry, so the same function may be subscribed twice.
  const entry: AnyHandler = (event) => handler(event as BridgeEvent<T>);
  handlers.add(entry);
  return () => {
    const set = listeners.get(name);
    if (!set) return;
    set.delete(entry);
    if (set.size === 0) listeners.delete(name);
  };
}
