// The scroll step that both scroll benchmarks time, run inside the page.

export const STEP_PIXELS = 120; // about one notch of a mouse wheel
export const START_OFFSET = 2000; // a few screens down, past the document's first lines

/**
 * In the page: scrolls the document area `steps` times by `pixels`, each step waiting for the
 * frame that shows it and the tasks queued behind that frame (the observer's report, the
 * highlight's rendering). Calls `done` with the mean time per step in ms and how often the
 * highlighted entry changed. Sent to the page as its source, so it uses nothing from here.
 */
export function scrollSteps(steps, pixels, done) {
  const area = document.querySelector('main > .overflow-y-auto');
  const highlighted = () => document.querySelector('.w-64 a.text-white')?.textContent ?? null;
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  (async () => {
    let changes = 0;
    let last = highlighted();
    const start = performance.now();
    for (let i = 0; i < steps; i++) {
      area.scrollTop += pixels;
      await frame();
      await frame();
      const now = highlighted();
      if (now !== last) changes += 1;
      last = now;
    }
    done({ msPerStep: (performance.now() - start) / steps, changes });
  })();
}

/** The script text that runs `scrollSteps` from `offset` and yields its promise. */
export function scrollStepsScript(steps, offset) {
  return `new Promise((done) => {
    document.querySelector('main > .overflow-y-auto').scrollTop = ${offset};
    setTimeout(() => (${scrollSteps})(${steps}, ${STEP_PIXELS}, done), 300);
  })`;
}

/**
 * The modes the scroll step is timed in: the sidebar shown, its observer watching every
 * heading and moving the highlight; shown with the observer's reports dropped before they
 * reach the highlight, which tells the observer's own cost apart from that of redrawing the
 * highlight; and hidden.
 */
export const MODES = ['shown', 'shown, reports dropped', 'hidden'];

/**
 * In the page: the intersection observers made from now on drop their reports, or pass them
 * on again. The sidebar, shown anew, builds its observer with it.
 */
export function dropObserverReports(dropping) {
  window.__realObserver ??= window.IntersectionObserver;
  window.IntersectionObserver = dropping
    ? class extends window.__realObserver {
        constructor(_callback, options) {
          super(() => {}, options);
        }
      }
    : window.__realObserver;
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
