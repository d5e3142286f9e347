// How a call leaves the page. The real transport posts to the web view's script message
// handler; tests install their own with setTransport().

export interface BridgeMessage {
  name: string;
  args: Record<string, unknown>;
}

/** Sends one message and resolves with the native side's reply: the envelope's JSON text or the envelope object. */
export type Transport = (message: BridgeMessage) => Promise<unknown>;

interface MessageHandler {
  postMessage(message: BridgeMessage): Promise<unknown>;
}

function nativeHandler(): MessageHandler | undefined {
  const w = globalThis as { webkit?: { messageHandlers?: { quillmere?: MessageHandler } } };
  return w.webkit?.messageHandlers?.quillmere;
}

const webViewTransport: Transport = (message) => {
  const handler = nativeHandler();
  if (!handler) {
    return Promise.reject('The native bridge is not available');
  }
  return handler.postMessage(message);
};

let current: Transport = webViewTransport;

export function getTransport(): Transport {
  return current;
}

/** Replaces the transport; `null` restores the web view's. Returns the previous one. */
export function setTransport(transport: Transport | null): Transport {
  const previous = current;
  current = transport ?? webViewTransport;
  return previous;
}
