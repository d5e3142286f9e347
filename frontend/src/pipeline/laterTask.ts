// A task of its own for a piece of work, after what is already waiting: between blocks, a
// first screen to show or a newer render request gets its turn. setTimeout is the last resort,
// as browsers hold nested timeouts back by several milliseconds each.

type Callback = () => void;

let post: ((callback: Callback) => void) | undefined;

function poster(): (callback: Callback) => void {
  if (typeof setImmediate === 'function') return (callback) => setImmediate(callback);
  if (typeof MessageChannel === 'function') {
    const channel = new MessageChannel();
    const waiting: Callback[] = [];
    channel.port1.onmessage = () => waiting.shift()?.();
    return (callback) => {
      waiting.push(callback);
      channel.port2.postMessage(null);
    };
  }
  return (callback) => setTimeout(callback, 0);
}

/** Runs `work` in a later task; the promise settles with its result. */
export function laterTask<T>(work: () => T): Promise<T> {
  post ??= poster();
  return new Promise<T>((resolve, reject) => {
    post!(() => {
      try {
        resolve(work());
      } catch (error) {
        reject(error);
      }
    });
  });
}
