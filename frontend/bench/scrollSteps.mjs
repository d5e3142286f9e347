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

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
