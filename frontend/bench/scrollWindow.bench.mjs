// The scroll step of scroll.bench.mjs in the real window (the executable's web view, through
// WebKitWebDriver) on the generated 1 MB document: the time from moving the scroll offset to
// the frame after the one that shows it, with the table-of-contents sidebar shown and hidden.
// Needs a display:
//
//   QUILLMERE_EXECUTABLE=build/quillmere xvfb-run -a -s "-screen 0 1600x1000x24" \
//     dbus-run-session -- npx vite-node bench/scrollWindow.bench.mjs
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Keys, launchQuillmere } from '../../tests/functional/support/webdriver.mjs';
import { generateDocument } from './generateDocument';
import { START_OFFSET, STEP_PIXELS, median, scrollStepsScript } from './scrollSteps.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;
if (!exe) throw new Error('QUILLMERE_EXECUTABLE names the executable');

const STEPS = 25;
const RUNS = 3;
const MARKER = 'END-OF-DOCUMENT';

const folder = mkdtempSync(join(tmpdir(), 'quillmere-scroll-bench-'));
const path = join(folder, 'doc.md');
writeFileSync(path, `${generateDocument(1024 * 1024)}\n${MARKER}\n`);
const app = await launchQuillmere({ exe, args: [path] });
const steps = (count) =>
  app.executeAsync(
    `const done = arguments[arguments.length - 1]; ${scrollStepsScript(count, START_OFFSET)}.then(done);`,
  );
const sidebarShown = () => app.execute(() => document.querySelector('.w-64') !== null);

try {
  await app.request('POST', '/timeouts', { script: 600000 });
  await app.waitFor(
    new Function(
      `return document.querySelector('.markdown-body > p:last-of-type')?.textContent === ${JSON.stringify(MARKER)};`,
    ),
    { timeout: 120000 },
  );
  const headings = await app.execute(() => document.querySelectorAll('.w-64 a').length);
  // One unmeasured pass, so that the first drawing of the stretch counts in no run.
  await steps(STEPS);
  const runs = { shown: [], hidden: [] };
  // Shown and hidden take turns, so that a busy moment of the machine falls on both.
  for (let run = 0; run < RUNS; run++) {
    for (const mode of ['shown', 'hidden']) {
      if ((mode === 'shown') !== (await sidebarShown())) {
        await app.pressKeys(Keys.CONTROL, 'b');
        await app.waitFor(
          new Function(
            `return (document.querySelector('.w-64') !== null) === ${mode === 'shown'};`,
          ),
        );
      }
      runs[mode].push(await steps(STEPS));
    }
  }
  const ms = (value) => `${value.toFixed(1)} ms`.padStart(9);
  console.log(`1 MB document, ${headings} headings; ${STEPS} steps of ${STEP_PIXELS} px a run`);
  console.log('sidebar   time per step (median; each run)            highlight changes a run');
  for (const [mode, list] of Object.entries(runs)) {
    const each = list.map((r) => r.msPerStep.toFixed(1)).join(' / ');
    console.log(
      `${mode.padEnd(8)}  ${ms(median(list.map((r) => r.msPerStep)))}  (${each})`.padEnd(52) +
        `  ${list[0].changes}`,
    );
  }
  console.log(`(median of ${RUNS} runs each, taken in turns; the real window)`);
} finally {
  await app.close();
  rmSync(folder, { recursive: true, force: true });
}
