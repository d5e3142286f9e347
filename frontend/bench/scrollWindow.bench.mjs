// The scroll step of scroll.bench.mjs in the real window (the executable's web view, through
// WebKitWebDriver) on the generated 1 MB document: the time from moving the scroll offset to
// the frame after the one that shows it, and the processor time that the executable and its
// web-view processes spend on it, in each mode of scrollSteps.mjs (the sidebar shown, shown
// with its observer's reports dropped, hidden).
// Linux only (processor time from /proc); needs a display:
//
//   QUILLMERE_EXECUTABLE=build/quillmere xvfb-run -a -s "-screen 0 1600x1000x24" \
//     dbus-run-session -- npx vite-node bench/scrollWindow.bench.mjs
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Keys, launchQuillmere } from '../../tests/functional/support/webdriver.mjs';
import { generateDocument } from './generateDocument';
import {
  MODES,
  START_OFFSET,
  STEP_PIXELS,
  dropObserverReports,
  median,
  scrollStepsScript,
} from './scrollSteps.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;
if (!exe) throw new Error('QUILLMERE_EXECUTABLE names the executable');

const STEPS = 20;
const RUNS = 3;
const MARKER = 'END-OF-DOCUMENT';
const TICK_MS = 10; // /proc counts processor time in ticks of 1/100 s

/** The processor time so far, in ms, of `root` and every process below it. */
function processorMs(root) {
  const stats = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const text = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(name), { parent: Number(fields[1]), ticks: +fields[11] + +fields[12] });
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, { parent }] of stats) {
      if (!tree.has(pid) && tree.has(parent)) grew = tree.add(pid) !== null;
    }
  }
  let ticks = 0;
  for (const pid of tree) ticks += stats.get(pid)?.ticks ?? 0;
  return ticks * TICK_MS;
}

const folder = mkdtempSync(join(tmpdir(), 'quillmere-scroll-bench-'));
const path = join(folder, 'doc.md');
writeFileSync(path, `${generateDocument(1024 * 1024)}\n${MARKER}\n`);
const app = await launchQuillmere({ exe, args: [path] });

async function steps(count) {
  const before = processorMs(app.pid);
  const result = await app.executeAsync(
    `const done = arguments[arguments.length - 1]; ${scrollStepsScript(count, START_OFFSET)}.then(done);`,
  );
  return { ...result, cpuPerStep: (processorMs(app.pid) - before) / count };
}

async function showSidebar(shown) {
  const now = await app.execute(() => document.querySelector('.w-64') !== null);
  if (now === shown) return;
  await app.pressKeys(Keys.CONTROL, 'b');
  await app.waitFor(
    new Function(`return (document.querySelector('.w-64') !== null) === ${shown};`),
  );
}

/** Puts the sidebar into `mode` (one of MODES), with an observer built for it. */
async function enter(mode) {
  if (mode === 'hidden') return showSidebar(false);
  await app.execute(dropObserverReports, mode === 'shown, reports dropped');
  await showSidebar(false);
  await showSidebar(true);
}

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
  const runs = Object.fromEntries(MODES.map((mode) => [mode, []]));
  // The modes take turns, so that a busy moment of the machine falls on each.
  for (let run = 0; run < RUNS; run++) {
    for (const mode of MODES) {
      await enter(mode);
      runs[mode].push(await steps(STEPS));
    }
  }
  const ms = (value) => `${value.toFixed(0)} ms`.padStart(8);
  console.log(`1 MB document, ${headings} headings; ${STEPS} steps of ${STEP_PIXELS} px a run`);
  console.log('sidebar                   time per step   processor per step   highlight changes');
  for (const [mode, list] of Object.entries(runs)) {
    const time = median(list.map((r) => r.msPerStep));
    const cpu = median(list.map((r) => r.cpuPerStep));
    const changes = list.map((r) => r.changes).join('/');
    console.log(`${mode.padEnd(24)}  ${ms(time)}        ${ms(cpu)}             ${changes}`);
  }
  console.log(`(median of ${RUNS} runs each, taken in turns; the real window)`);
} finally {
  await app.close();
  rmSync(folder, { recursive: true, force: true });
}
