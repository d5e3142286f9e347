// A stand-in for the native side, for tests: answers calls by name the way the host does,
// with the reply as JSON text. Like the host's event service it keeps the page's listeners
// (plugin:event|listen and unlisten) and sends an event only to those of its name.
import { deliverEvent, setTransport, type BridgeMessage } from '../host';

export type FakeHandler = (args: Record<string, unknown>) => unknown | Promise<unknown>;

export interface FakeNative {
  /** Every call in the order it was made. */
  calls: BridgeMessage[];
  /** Answers `name` with the handler's result; a thrown string or Error becomes a rejection. */
  on(name: string, handler: FakeHandler): FakeNative;
  /** Sends an event to the page as the host does, through the page's own entry point. */
  emit(name: string, payload: unknown): void;
  /** The event names the page listens to now, one entry per listener. */
  listening(): string[];
  /** Restores the web view's transport. */
  restore(): void;
}

export function installFakeNative(): FakeNative {
  const handlers = new Map<string, FakeHandler>();
  const calls: BridgeMessage[] = [];
  const listeners = new Map<number, { event: string; handler: number }>();
  let nextListener = 1;
  handlers.set('plugin:event|listen', ({ event, handler }) => {
    const id = nextListener++;
    listeners.set(id, { event: String(event), handler: Number(handler) });
    return id;
  });
  handlers.set('plugin:event|unlisten', ({ eventId }) => {
    listeners.delete(Number(eventId));
    return null;
  });
  setTransport(async (message) => {
    calls.push(structuredClone(message));
    const handler = handlers.get(message.name);
    if (!handler) {
      return JSON.stringify({ ok: false, error: `Command ${message.name} not found` });
    }
    try {
      const value = await handler(message.args);
      return JSON.stringify({ ok: true, value: value ?? null });
    } catch (error) {
      const text = error instanceof Error ? error.message : String(error);
      return JSON.stringify({ ok: false, error: text });
    }
  });
  const fake: FakeNative = {
    calls,
    on(name, handler) {
      handlers.set(name, handler);
      return fake;
    },
    emit(name, payload) {
      const to = [...listeners.values()].filter((l) => l.event === name).map((l) => l.handler);
      if (to.length > 0) deliverEvent(name, payload, to);
    },
    listening() {
      return [...listeners.values()].map((l) => l.event);
    },
    restore() {
      setTransport(null);
    },
  };
  return fake;
}
