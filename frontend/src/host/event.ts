// Native events: `listen` registers a handler with the host's event service, which sends
// each event only to the listeners registered for its name. The host calls the entry point
// below in the main frame with the numbers of the handlers the event is for.
import { invoke } from './invoke';

export interface BridgeEvent<T> {
  payload: T;
}

export type EventHandler<T> = (event: BridgeEvent<T>) => void;
export type Unlisten = () => void;

interface Registration {
  event: string;
  handler: EventHandler<unknown>;
}

// By the page's own handler number, which the host echoes back with each event.
const registrations = new Map<number, Registration>();
let nextHandler = 1;

/** Delivers one event to the listed handlers that are still subscribed to its name. */
export function deliverEvent(name: string, payload: unknown, handlers: readonly number[]): void {
  for (const id of handlers) {
    const registration = registrations.get(id);
    if (registration?.event !== name) continue;
    try {
      registration.handler({ payload });
    } catch (error) {
      console.error(error);
    }
  }
}

function installEntryPoint(): void {
  const w = globalThis as {
    __QUILLMERE_EVENT__?: (name: string, payload: unknown, handlers: number[]) => void;
  };
  w.__QUILLMERE_EVENT__ = (name, payload, handlers) =>
    deliverEvent(name, payload, Array.isArray(handlers) ? handlers : []);
}

installEntryPoint();

/**
 * Subscribes `handler` to the event `name`. Each subscription is a listener of its own, so
 * the same function may be subscribed twice. The returned function ends it at once for the
 * page and tells the host.
 */
export async function listen<T>(name: string, handler: EventHandler<T>): Promise<Unlisten> {
  const id = nextHandler++;
  // Registered before the host knows of it, so no event sent to it can arrive first.
  registrations.set(id, { event: name, handler: handler as EventHandler<unknown> });
  let eventId: number;
  try {
    eventId = await invoke<number>('plugin:event|listen', { event: name, handler: id });
  } catch (error) {
    registrations.delete(id);
    throw error;
  }
  return () => {
    if (!registrations.delete(id)) return;
    invoke('plugin:event|unlisten', { event: name, eventId }).catch((error: unknown) =>
      console.error(error),
    );
  };
}
