// A task of its own for a piece of work, after what is already waiting: between blocks, a
// first screen to show or a newer render request gets its turn. Not a MessageChannel: in the
// window's engine its messages go by way of the page's thread, so a worker's every turn
// waited for the page whenever the page was busy. A timer is held back by a few milliseconds
// once timers nest, so callers do a slice of work in each task rather than one small piece.

/** Runs `work` in a later task; the promise settles with its result. */
export function laterTask<T>(work: () => T): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const run = () => {
      try {
        resolve(work());
      } catch (error) {
        reject(error);
      }
    };
    if (typeof setImmediate === 'function') setImmediate(run);
    else setTimeout(run, 0);
  });
}
