// Times one scroll step of the document area on the generated 1 MB document (its hundreds of
// headings all in the table of contents), in each mode of scrollSteps.mjs (the sidebar shown,
// shown with its observer's reports dropped, hidden). Debian's chromium over a fake host,
// which counts the main thread's busy time: in all, and the part spent in the page's script,
// style and layout.
// The same step in the real window: scrollWindow.bench.mjs.
//
//   npx vite-node bench/scroll.bench.mjs        (builds the page into a temporary folder)
//   QUILLMERE_E2E_DIST=<built page> npx vite-node bench/scroll.bench.mjs
import { ensureBuiltPage } from './builtPage.mjs';
import { generateDocument } from './generateDocument';
import {
  MODES,
  START_OFFSET,
  STEP_PIXELS,
  dropObserverReports,
  median,
  scrollStepsScript,
} from './scrollSteps.mjs';

ensureBuiltPage();
const { emitEvent, launchBrowser, openPage } = await import('../e2e/support/browser.mjs');

const STEPS = 150;
const RUNS = 3;
const MARKER = 'END-OF-DOCUMENT';

async function busySeconds(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const value = (name) => metrics.find((metric) => metric.name === name).value;
  return {
    all: value('TaskDuration'),
    page: value('ScriptDuration') + value('RecalcStyleDuration') + value('LayoutDuration'),
  };
}

async function openDocument(env, text) {
  const { page } = await openPage(env, {
    files: { '/bench/doc.md': text },
    store: { hasPromptedDefault: { value: true } },
  });
  await emitEvent(page, 'file-association-open', '/bench/doc.md');
  await page.waitForFunction(
    (marker) => document.querySelector('.markdown-body > p:last-of-type')?.textContent === marker,
    MARKER,
    { timeout: 120000 },
  );
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  // One unmeasured pass, so that the first drawing of the stretch counts in no run.
  await page.evaluate(scrollStepsScript(STEPS, START_OFFSET));
  return { page, cdp };
}

async function measure(page, cdp) {
  const before = await busySeconds(cdp);
  const { changes } = await page.evaluate(scrollStepsScript(STEPS, START_OFFSET));
  const after = await busySeconds(cdp);
  const perStep = (key) => ((after[key] - before[key]) * 1000) / STEPS;
  return { all: perStep('all'), page: perStep('page'), changes };
}

async function showSidebar(page, shown) {
  const now = await page.evaluate(() => document.querySelector('.w-64') !== null);
  if (now === shown) return;
  await page.keyboard.press('Control+b');
  await page.waitForFunction((want) => (document.querySelector('.w-64') !== null) === want, shown);
}

/** Puts the sidebar into `mode` (one of MODES), with an observer built for it. */
async function enter(page, mode) {
  if (mode === 'hidden') return showSidebar(page, false);
  await page.evaluate(dropObserverReports, mode === 'shown, reports dropped');
  await showSidebar(page, false);
  await showSidebar(page, true);
}

const env = await launchBrowser();
try {
  const { page, cdp } = await openDocument(env, `${generateDocument(1024 * 1024)}\n${MARKER}\n`);
  const headings = await page.evaluate(() => document.querySelectorAll('.w-64 a').length);
  const runs = Object.fromEntries(MODES.map((mode) => [mode, []]));
  // The modes take turns, so that a busy moment of the machine falls on each.
  for (let run = 0; run < RUNS; run++) {
    for (const mode of MODES) {
      await enter(page, mode);
      runs[mode].push(await measure(page, cdp));
    }
  }
  const ms = (value) => `${value.toFixed(2)} ms`.padStart(9);
  console.log(`1 MB document, ${headings} headings; ${STEPS} steps of ${STEP_PIXELS} px a run`);
  console.log(
    'sidebar                   busy per step   of it script+style+layout   highlight changes a run',
  );
  for (const [mode, list] of Object.entries(runs)) {
    const all = median(list.map((r) => r.all));
    const own = median(list.map((r) => r.page));
    console.log(
      `${mode.padEnd(24)}  ${ms(all)}       ${ms(own)}                  ${list[0].changes}`,
    );
  }
  console.log(`(median of ${RUNS} runs each, taken in turns; chromium, fake host)`);
} finally {
  await env.close();
}
