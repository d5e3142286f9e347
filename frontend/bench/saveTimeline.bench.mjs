// Where the time of a save goes, in the real window: the generated document is opened, left to
// settle, and written again with its last line changed, and the page's side of it is printed
// as a timeline from the write: each "file-changed" notice, the render asked of the pipeline
// and its answer, the changed text in the page, the frame that shows it, and every gap of over
// 8 ms in the page's 2 ms timer (its thread busy). The pipeline's answer is noted once the
// page's own handler is done with it (the text goes in within that task), so the busy stretch
// just before it is the page's work on it. Prints figures; not a test. Needs a display:
//
//   QUILLMERE_EXECUTABLE=build/quillmere xvfb-run -a -s "-screen 0 1920x1080x24" \
//     dbus-run-session -- npx vite-node bench/saveTimeline.bench.mjs [--size MB] [--saves N]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchQuillmere } from '../../tests/functional/support/webdriver.mjs';
import { generateDocument } from './generateDocument';

const exe = process.env.QUILLMERE_EXECUTABLE;
if (!exe) throw new Error('QUILLMERE_EXECUTABLE names the executable');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && process.argv[at + 1] !== undefined ? Number(process.argv[at + 1]) : fallback;
}

const MB = 1024 * 1024;
const size = option('size', 1);
const saves = option('saves', 3);
const SETTLE_MS = 10_000; // the helpers end and the page is quiet
const marker = (n) => `END-OF-DOCUMENT-${n}`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const wall = () => performance.timeOrigin + performance.now();

// Runs in the page (sent as source): notes what it sees, in wall-clock milliseconds, from now
// until `expected` is in the page and shown. Installed once; later calls start a new timeline.
function watch(expected) {
  window.__expect = expected;
  if (window.__saveTimeline) {
    window.__saveTimeline.length = 0;
    return;
  }
  const now = () => performance.timeOrigin + performance.now();
  const log = [];
  window.__saveTimeline = log;
  const deliver = window.__QUILLMERE_EVENT__;
  window.__QUILLMERE_EVENT__ = (name, payload, handlers) => {
    log.push([`notice ${name}`, now()]);
    return deliver(name, payload, handlers);
  };
  // The pipeline's worker was made before this ran; its messages are seen from its next post.
  const post = Worker.prototype.postMessage;
  const seen = new WeakSet();
  Worker.prototype.postMessage = function (message, ...rest) {
    if (!seen.has(this)) {
      seen.add(this);
      this.addEventListener('message', (event) => log.push([`answer ${event.data?.type}`, now()]));
    }
    log.push([`asked ${message?.type}`, now()]);
    return post.call(this, message, ...rest);
  };
  let last = performance.now();
  setInterval(() => {
    const at = performance.now();
    if (at - last > 8)
      log.push([`busy ${(at - last).toFixed(0)} ms from`, performance.timeOrigin + last]);
    last = at;
  }, 2);
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (!(node.textContent ?? '').includes(window.__expect)) continue;
        log.push(['in the page', now()]);
        requestAnimationFrame(() =>
          requestAnimationFrame(() => log.push(['frame after it', now()])),
        );
        window.__expect = null;
      }
    }
  }).observe(document, { childList: true, subtree: true });
}

const text = generateDocument(size * MB) + `\n${marker(0)}\n`;
const folder = mkdtempSync(path.join(tmpdir(), 'quillmere-save-timeline-'));
const file = path.join(folder, 'document.md');
writeFileSync(file, text);
const app = await launchQuillmere({ exe, args: [file], timeoutMs: 120_000 });
try {
  const inPage = (n) => app.execute((m) => document.body.textContent.includes(m), marker(n));
  while (!(await inPage(0).catch(() => false))) await sleep(200);
  await sleep(SETTLE_MS);
  console.log(`${size} MB document, ${saves} saves of its last line; ms after the write`);
  for (let save = 1; save <= saves; save++) {
    await app.execute(watch, marker(save));
    const written = wall();
    writeFileSync(file, text.replace(marker(0), marker(save)));
    let log = [];
    while (!log.some(([name]) => name === 'frame after it')) {
      await sleep(50);
      log = await app.execute(() => window.__saveTimeline);
    }
    console.log(
      `save ${save}: ` +
        log.map(([name, at]) => `${name} +${(at - written).toFixed(0)}`).join(', '),
    );
    await sleep(3000);
  }
} finally {
  await app.close();
  rmSync(folder, { recursive: true, force: true });
}
