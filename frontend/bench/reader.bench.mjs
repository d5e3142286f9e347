// Times the reader's main road in the built page (Debian's chromium over a fake host), for
// generated documents of 100 KB and 1 MB: opening to the rendered view, re-rendering after a
// change on disk, and each search keystroke until its marks are in the page.
//
//   npx vite-node bench/reader.bench.mjs        (builds the page into a temporary folder)
//   QUILLMERE_E2E_DIST=<built page> npx vite-node bench/reader.bench.mjs
import { ensureBuiltPage } from './builtPage.mjs';
import { generateDocument } from './generateDocument';

ensureBuiltPage();
const { emitEvent, launchBrowser, openPage } = await import('../e2e/support/browser.mjs');

const SIZES = [
  ['100 KB', 100 * 1024],
  ['1 MB', 1024 * 1024],
];
const RUNS = 3;
const QUERY = 'section';

/** Waits in the page until the document's last paragraph is `marker`; resolves with the time taken. */
function untilShown(page, start, marker) {
  return page.evaluate(
    ([startName, text]) =>
      new Promise((resolve) => {
        const check = () => {
          // The marker is the document's last paragraph; footnotes may follow it.
          const last = document.querySelector('.markdown-body > p:last-of-type');
          if (last !== null && last.textContent === text) {
            resolve(performance.now() - window[startName]);
          } else {
            requestAnimationFrame(check);
          }
        };
        check();
      }),
    [start, marker],
  );
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(env, bytes) {
  const text = generateDocument(bytes) + '\nEND-OF-DOCUMENT-0\n';
  const opens = [];
  const rerenders = [];
  const keystrokes = [];
  for (let run = 0; run < RUNS; run++) {
    const { page } = await openPage(env, { files: { '/bench/doc.md': text } });
    await page.evaluate(() => (window.benchOpen = performance.now()));
    await emitEvent(page, 'file-association-open', '/bench/doc.md');
    opens.push(await untilShown(page, 'benchOpen', 'END-OF-DOCUMENT-0'));

    const changed = text.replace('END-OF-DOCUMENT-0', `END-OF-DOCUMENT-${run + 1}`);
    await page.evaluate(
      ([path, content]) => {
        window.__fakeHost.files[path] = content;
        window.benchChange = performance.now();
        window.__fakeHost.emit('file-changed', path);
      },
      ['/bench/doc.md', changed],
    );
    rerenders.push(await untilShown(page, 'benchChange', `END-OF-DOCUMENT-${run + 1}`));

    await page.keyboard.press('Control+f');
    await page.waitForSelector('input[placeholder="Find in document..."]');
    // Each keystroke goes through the field as typing does; React renders a key's change at
    // once, so the marks are in the page when the input event has been handled.
    const times = await page.evaluate((query) => {
      const input = document.querySelector('input[placeholder="Find in document..."]');
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      const result = [];
      for (let i = 1; i <= query.length; i++) {
        const start = performance.now();
        setValue.call(input, query.slice(0, i));
        input.dispatchEvent(new Event('input', { bubbles: true }));
        const marks = document.querySelectorAll('.markdown-body mark').length;
        result.push([performance.now() - start, marks]);
      }
      return result;
    }, QUERY);
    if (times.some(([, marks]) => marks === 0)) throw new Error('a keystroke left no marks');
    keystrokes.push(...times.map(([ms]) => ms));
  }
  return {
    open: median(opens),
    rerender: median(rerenders),
    keystroke: keystrokes.reduce((a, b) => a + b, 0) / keystrokes.length,
    keystrokeMax: Math.max(...keystrokes),
  };
}

const env = await launchBrowser();
try {
  const rows = [];
  for (const [label, bytes] of SIZES) rows.push([label, await measure(env, bytes)]);
  const ms = (value) => `${value.toFixed(1)} ms`.padStart(10);
  console.log(`document   open→view   re-render   search keystroke (mean / max, "${QUERY}")`);
  for (const [label, r] of rows) {
    console.log(
      `${label.padEnd(8)} ${ms(r.open)}  ${ms(r.rerender)}  ${ms(r.keystroke)} / ${ms(r.keystrokeMax).trim()}`,
    );
  }
  console.log(`(median of ${RUNS} runs for opening and re-rendering; chromium, fake host)`);
} finally {
  await env.close();
}
