// The reader's real window beside a bare WebKitGTK window, on the generated benchmark documents.
// Prints figures; it is not a test. Run it through bench/reader_window.sh, which provides the
// display and session bus and runs this file with vite-node (the document generator is
// TypeScript):
//
//   bash bench/reader_window.sh [--exe build/quillmere] [--sizes 5k,100k,1m,5m] [--runs 5]
//                               [--quick] [--timeout 120]   (seconds for each phase of a launch)
//
// For each size and run, in alternating order, it launches
//   - the executable on the document, driven through WebKitWebDriver (QUILLMERE_AUTOMATION=1);
//   - bench/bare_window.c on the same document as HTML from Debian's cmark-gfm,
// and measures, in wall-clock milliseconds from the launch:
//   first text    the first screen frame showing the document's first heading as it finally
//                 looks (bench/frame_watch.c: X damage events plus a 10 ms backstop);
//   rendered      the document's last paragraph in the page and the frame that shows it done
//                 on the page's thread, when the frame after it begins (the bare window: its
//                 load-finished signal, then a full layout and the next frame, alike);
//   stall         the longest gap of a 5 ms timer in the page (the page's thread ran nothing
//                 else meanwhile), from launch through rendered; in the reader the probe starts
//                 when the driver can first run a script, which the table says; and again from
//                 the first text on;
//   PSS           of the process and its descendants (the web and network processes) at 5 s;
// and in the reader only: a one-line change written to the file until the new line is in the
// page (and the next frame), and a search keystroke until the counter and marks are in the
// page (and the next frame), each with the longest stall meanwhile. Each starts once the page
// is quiet (no stall over 50 ms for a second, or after 20 s; the run line tells how long that
// took after the document was rendered), so that it measures itself and not the end of the
// work that showing the document started (drawing its diagrams, say).
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { generateDocument } from '../frontend/bench/generateDocument.ts';
import { Keys, launchQuillmere } from '../tests/functional/support/webdriver.mjs';

const ROOT = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const HEADING = 'Generated document'; // the first line of every generated document
const SEARCH_KEY = 's'; // the first keystroke of the page benchmark's query: the most matches
const MEMORY_AT_MS = 5000;
// The page benchmark's marker: the document's last paragraph, changed on disk for the re-render.
const marker = (n) => `END-OF-DOCUMENT-${n}`;

const wall = () => performance.timeOrigin + performance.now();
const load = () =>
  `load average ${loadavg()
    .map((l) => l.toFixed(2))
    .join(' ')}`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function parseOptions(argv) {
  const options = {
    exe: path.join(ROOT, 'build', 'quillmere'),
    sizes: '5k,100k,1m,5m',
    runs: 5,
    timeout: 120,
  };
  for (let i = 0; i < argv.length; i++) {
    const name = argv[i];
    if (name === '--quick') options.runs = 1;
    else if (['--exe', '--sizes', '--runs', '--timeout'].includes(name)) {
      options[name.slice(2)] = argv[++i];
    } else {
      console.error('options: --exe PATH --sizes 5k,100k,1m,5m --runs N --quick --timeout SECONDS');
      process.exit(name === '--help' || name === '-h' ? 0 : 2);
    }
  }
  options.runs = Number(options.runs);
  options.timeout = Number(options.timeout) * 1000;
  options.exe = path.resolve(options.exe);
  options.sizes = options.sizes.split(',').map((text) => {
    const [, number, unit] = /^(\d+(?:\.\d+)?)\s*(k|kb|m|mb)?$/i.exec(text.trim()) ?? [];
    if (!number) throw new Error(`--sizes: cannot read "${text}"`);
    const scale = { k: 1024, m: 1024 * 1024 }[(unit ?? 'k')[0].toLowerCase()];
    return {
      label: `${number} ${unit?.[0].toLowerCase() === 'm' ? 'MB' : 'KB'}`,
      bytes: Number(number) * scale,
    };
  });
  return options;
}

// ---- what runs in the page (sent as source, so these see only their arguments) ----

// Installs window.__bench: the 5 ms stall probe, and the watch for the moment the page shows
// a given text (`expect('text', marker)`) or an updated search (`expect('search')`). Changes
// are seen through a mutation observer, but tested in a task of their own so that the probe
// itself adds no time to the page's tasks it measures.
function installProbe(expected) {
  if (!window.__bench) {
    const wall = () => performance.timeOrigin + performance.now();
    const bench = { installed: wall(), gaps: [], found: {}, watching: null };
    window.__bench = bench;
    let last = performance.now();
    setInterval(() => {
      const now = performance.now();
      if (now - last > 6) bench.gaps.push([performance.timeOrigin + last, now - last]);
      last = now;
    }, 5);

    // Every change watched asks for the next frame at once, so that the frame which first
    // shows it is the one noted: [when its animation frame callback ran, when the next frame's
    // ran]. The next one starts only once the style, layout and paint of this one are done,
    // so it stands for when the change was on screen (at most a frame late); a timer set from
    // the callback would wait behind every task queued meanwhile (the slices that mark the
    // rest of a long document's matches, say), which are not the frame.
    bench.frames = [];
    let frameAsked = false;
    const askFrame = () => {
      if (frameAsked) return;
      frameAsked = true;
      requestAnimationFrame(() => {
        frameAsked = false;
        const started = wall();
        requestAnimationFrame(() => bench.frames.push([started, wall()]));
      });
    };
    bench.seen = (name) => {
      const found = bench.found[name];
      const frame = found && bench.frames.find(([started]) => started >= found.dom);
      return frame ? { dom: found.dom, frame: frame[1] } : null;
    };

    let pending = [];
    let scheduled = false;
    const settle = (name, at) => {
      bench.found[name] = { dom: at };
      bench.watching = null;
      askFrame();
    };
    const check = () => {
      scheduled = false;
      const changes = pending;
      pending = [];
      const watching = bench.watching;
      const at = watching && watching.test(changes);
      if (at) settle(watching.name, at);
    };
    const hasText = (node, text) =>
      node.isConnected && (node.nodeType === 3 ? node.data : node.textContent).includes(text);
    const searchShown = () => {
      const input = document.querySelector('input[placeholder="Find in document..."]');
      const counter = input && /(\d+)\/(\d+)/.exec(input.parentElement.textContent);
      return counter !== null && Number(counter[2]) > 0 && document.querySelector('mark') !== null;
    };
    bench.expect = (kind, text) => {
      if (kind === 'text') {
        bench.watching = {
          name: text,
          test: (changes) => changes.find(([node]) => hasText(node, text))?.[1],
        };
        if (document.body && hasText(document.body, text)) settle(text, wall());
      } else {
        bench.watching = {
          name: 'search',
          test: (changes) => changes.length > 0 && searchShown() && changes.at(-1)[1],
        };
      }
    };
    new MutationObserver((records) => {
      if (!bench.watching) return;
      const at = wall();
      askFrame();
      for (const record of records) {
        if (record.type === 'characterData') pending.push([record.target, at]);
        else for (const node of record.addedNodes) pending.push([node, at]);
      }
      if (!scheduled) {
        scheduled = true;
        setTimeout(check, 0);
      }
    }).observe(document, { childList: true, characterData: true, subtree: true });
  }
  if (expected) window.__bench.expect('text', expected);
  return window.__bench.installed;
}

function gapsOf() {
  return window.__bench.gaps;
}

function headingRect(text) {
  const heading = [...document.querySelectorAll('h1')].find((h) => h.textContent.includes(text));
  if (!heading) return null;
  const range = document.createRange();
  range.selectNodeContents(heading);
  const box = range.getBoundingClientRect();
  const scale = window.devicePixelRatio;
  const x = Math.floor(box.left * scale);
  const y = Math.floor(box.top * scale);
  return {
    rect: [x, y, Math.ceil(box.right * scale) - x, Math.ceil(box.bottom * scale) - y],
    window: [window.innerWidth, window.innerHeight],
  };
}

// ---- the machine side ----

/** Lines of a child's output, awaited by their first word. */
function lineReader(stream) {
  const lines = [];
  const waiting = [];
  createInterface({ input: stream }).on('line', (line) => {
    lines.push(line);
    for (const wake of waiting.splice(0)) wake();
  });
  const word = (line) => line.split(' ', 1)[0];
  /** The rest of the first line that starts with one of `words`, and that word. */
  return async function next(words, deadline) {
    for (;;) {
      const index = lines.findIndex((line) => words.includes(word(line)));
      if (index >= 0) {
        const line = lines.splice(index, 1)[0];
        return [line.slice(word(line).length + 1), word(line)];
      }
      await deadline.race(new Promise((resolve) => waiting.push(resolve)));
    }
  };
}

class Timeout extends Error {}

function deadlineIn(ms) {
  const at = Date.now() + ms;
  return {
    race(promise) {
      let timer;
      const expired = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Timeout('timeout')), Math.max(0, at - Date.now()));
      });
      return Promise.race([promise, expired]).finally(() => clearTimeout(timer));
    },
  };
}

/** PSS in MB of `pid` and every process below it; undefined when `pid` has gone. */
function treePss(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const pss = (id) => {
    try {
      const rollup = readFileSync(`/proc/${id}/smaps_rollup`, 'utf8');
      return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    } catch {
      return undefined; // gone meanwhile
    }
  };
  let kilobytes = pss(pid);
  if (kilobytes === undefined) return undefined;
  const queue = [...(children.get(pid) ?? [])];
  while (queue.length) {
    const next = queue.shift();
    queue.push(...(children.get(next) ?? []));
    kilobytes += pss(next) ?? 0;
  }
  return kilobytes / 1024;
}

function memoryAt(at, pidOf) {
  return sleep(Math.max(0, at - wall())).then(() => (pidOf() ? treePss(pidOf()) : undefined));
}

const QUIET_STALL_MS = 50;
const QUIET_FOR_MS = 1000;
const QUIET_AT_MOST_MS = 20000;

/** Waits until the page has had no stall over QUIET_STALL_MS for QUIET_FOR_MS; the time taken. */
async function quiet(app, ask) {
  const from = wall();
  for (;;) {
    const now = wall();
    const gaps = await ask(app.execute(gapsOf));
    const lastStall = gaps.findLast(([, length]) => length > QUIET_STALL_MS);
    const since = lastStall === undefined ? Infinity : now - (lastStall[0] + lastStall[1]);
    if (since >= QUIET_FOR_MS || now - from >= QUIET_AT_MOST_MS) return wall() - from;
    await sleep(100);
  }
}

/** The longest gap of the page's 5 ms timer that overlaps [from, to]. */
function longestStall(gaps, from, to) {
  let longest = 0;
  for (const [start, length] of gaps) {
    longest = Math.max(longest, Math.min(start + length, to) - Math.max(start, from));
  }
  return longest;
}

async function startWatch(tools, rect) {
  const child = spawn(tools.frameWatch, rect.map(String), { stdio: ['pipe', 'pipe', 'inherit'] });
  const next = lineReader(child.stdout);
  await next(['ready'], deadlineIn(10000));
  return {
    /** How long after `launched` the text now at `rect` was first on screen, or undefined. */
    async firstText(rectNow, launched, deadline) {
      // The rendered frame reaches the screen a moment after the page has drawn it, later on a
      // busy machine: look again a few times.
      for (let attempt = 0; attempt < 20; attempt++) {
        await sleep(attempt ? 500 : 300);
        child.stdin.write(`mark ${rectNow.join(' ')}\n`);
        const [answer] = await next(['first-text'], deadline);
        if (answer === 'outside') console.error('  (the heading is not where it was calibrated)');
        if (answer !== 'none')
          return Number.isFinite(Number(answer)) ? answer - launched : undefined;
      }
      return undefined;
    },
    stop: () => {
      if (!child.stdin.writableEnded) child.stdin.end();
    },
  };
}

function buildTools(work) {
  const tools = {
    bareWindow: path.join(work, 'bare_window'),
    frameWatch: path.join(work, 'frame_watch'),
    probe: path.join(work, 'probe.js'),
  };
  const webkit = execFileSync('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1'], {
    encoding: 'utf8',
  }).trim();
  const cc = (source, output, libraries) =>
    execFileSync('cc', ['-O2', '-o', output, path.join(ROOT, 'bench', source), ...libraries], {
      stdio: 'inherit',
    });
  cc('bare_window.c', tools.bareWindow, webkit.split(/\s+/));
  cc('frame_watch.c', tools.frameWatch, ['-lX11', '-lXdamage']);
  writeFileSync(tools.probe, `(${installProbe})(null);`);
  return tools;
}

function writeDocuments(sizes, work) {
  return sizes.map(({ label, bytes }) => {
    const text = generateDocument(bytes) + `\n${marker(0)}\n`;
    const source = path.join(work, `${bytes}.md`);
    writeFileSync(source, text);
    const started = wall();
    // Raw HTML passes, as the reader shows the raw HTML it allows; the documents have footnotes.
    const body = execFileSync(
      'cmark-gfm',
      [
        '--unsafe',
        ...['table', 'strikethrough', 'autolink', 'tasklist', 'footnotes'].flatMap((e) => [
          '-e',
          e,
        ]),
        source,
      ],
      { encoding: 'utf8', maxBuffer: 1 << 30 },
    );
    const cmarkMs = wall() - started;
    const html = path.join(work, `${bytes}.html`);
    writeFileSync(
      html,
      `<!doctype html>\n<meta charset="utf-8">\n<title>${label}</title>\n${body}`,
    );
    return { label, bytes: Buffer.byteLength(text), text, html, cmarkMs };
  });
}

function scratchEnvironment(scratch) {
  const env = { ...process.env, MESA_SHADER_CACHE_DISABLE: 'true' };
  for (const [name, leaf] of [
    ['XDG_DATA_HOME', 'data'],
    ['XDG_CACHE_HOME', 'cache'],
    ['XDG_CONFIG_HOME', 'config'],
  ]) {
    env[name] = path.join(scratch, leaf);
    mkdirSync(env[name], { recursive: true });
  }
  return env;
}

/**
 * One launch of the reader. Without `calibration` it only learns where the heading is drawn.
 * Each phase (opening, the change on disk, the keystroke) has `options.timeout` to finish.
 */
async function runReader(options, tools, doc, calibration) {
  const figures = {};
  const folder = mkdtempSync(path.join(tmpdir(), 'quillmere-bench-reader-'));
  const file = path.join(folder, 'document.md');
  writeFileSync(file, doc.text);
  const watch = calibration && (await startWatch(tools, calibration.rect));
  let app;
  let memory;
  let deadline = deadlineIn(options.timeout);
  const ask = (promise) => deadline.race(promise);
  const stallSince = async (from, to) => longestStall(await ask(app.execute(gapsOf)), from, to);
  try {
    const launched = wall();
    const launching = launchQuillmere({
      exe: options.exe,
      args: [file],
      timeoutMs: options.timeout,
    });
    memory = memoryAt(launched + MEMORY_AT_MS, () => app?.pid);
    app = await ask(launching);
    figures.probeFrom = (await ask(app.execute(installProbe, marker(0)))) - launched;
    const shown = await waitFound(app, marker(0), deadline);
    figures.rendered = shown.frame - launched;
    const openGaps = await ask(app.execute(gapsOf));
    figures.openStall = longestStall(openGaps, launched, shown.frame);
    const heading = await ask(app.execute(headingRect, HEADING));
    if (!calibration) return heading;
    if (heading) figures.firstText = await watch.firstText(heading.rect, launched, deadline);
    if (figures.firstText !== undefined)
      figures.stallAfterFirst = longestStall(openGaps, launched + figures.firstText, shown.frame);
    // Its copies of the screen at every frame keep the display busy: the window's later frames
    // (the change on disk, the keystroke) would wait behind them.
    watch.stop();
    figures.pss = await ask(memory);

    deadline = deadlineIn(options.timeout);
    figures.quietAfter = await quiet(app, ask);
    await ask(app.execute((text) => window.__bench.expect('text', text), marker(1)));
    const written = wall();
    writeFileSync(file, doc.text.replace(marker(0), marker(1)));
    const changed = await waitFound(app, marker(1), deadline);
    figures.rerenderDom = changed.dom - written;
    figures.rerenderFrame = changed.frame - written;
    figures.rerenderStall = await stallSince(written, changed.frame);

    deadline = deadlineIn(options.timeout);
    await ask(app.pressKeys(Keys.CONTROL, 'f'));
    await ask(
      app.waitFor(() => document.activeElement?.placeholder === 'Find in document...', {
        timeout: options.timeout,
        interval: 50,
      }),
    );
    await quiet(app, ask);
    await ask(app.execute(() => window.__bench.expect('search')));
    const pressed = wall();
    await ask(app.pressKeys(SEARCH_KEY));
    const searched = await waitFound(app, 'search', deadline);
    figures.searchDom = searched.dom - pressed;
    figures.searchFrame = searched.frame - pressed;
    figures.searchStall = await stallSince(pressed, searched.frame);
    return figures;
  } catch (error) {
    if (!calibration) throw error;
    return unfinished(figures, error, memory);
  } finally {
    watch?.stop();
    if (figures.timedOut || !app) await app?.kill();
    else await app.close().catch(() => app.kill());
    rmSync(folder, { recursive: true, force: true });
  }
}

/** The figures of a launch that timed out or failed; a failure is told, and the next run goes on. */
async function unfinished(figures, error, memory) {
  if (error instanceof Timeout) figures.timedOut = true;
  else console.error(`  launch failed: ${error.message}`);
  if (figures.pss === undefined && memory) figures.pss = await memory;
  return figures;
}

async function waitFound(app, name, deadline) {
  for (;;) {
    // A page busy for longer than the driver's script timeout answers with an error: ask again.
    const found = await deadline
      .race(app.execute((n) => window.__bench.seen(n), name))
      .catch((error) => {
        if (error instanceof Timeout) throw error;
        return null;
      });
    if (found) return found;
    await sleep(50);
  }
}

/** One launch of the bare window. Without `calibration` it only learns where the heading is. */
async function runBare(options, tools, doc, size, calibration) {
  const figures = {};
  const deadline = deadlineIn(options.timeout);
  const scratch = mkdtempSync(path.join(tmpdir(), 'quillmere-bench-bare-'));
  const watch = calibration && (await startWatch(tools, calibration.rect));
  const launched = wall();
  const child = spawn(tools.bareWindow, [doc.html, tools.probe, ...size.map(String)], {
    env: scratchEnvironment(scratch),
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const next = lineReader(child.stdout);
  const execute = async (fn, ...args) => {
    const call = `(0, eval)(${JSON.stringify(`(${fn})`)}).apply(null, ${JSON.stringify(args)})`;
    child.stdin.write(`return ${call};\n`);
    const [answer, word] = await next(['result', 'error'], deadline);
    if (word === 'error') throw new Error(`bare window: ${answer}`);
    return JSON.parse(answer);
  };
  const memory = memoryAt(launched + MEMORY_AT_MS, () => child.pid);
  try {
    const [answer, word] = await next(['rendered', 'error'], deadline);
    if (word === 'error') throw new Error(`bare window: ${answer}`);
    const rendered = Number(answer);
    figures.rendered = rendered - launched;
    const heading = await execute(headingRect, HEADING);
    if (!calibration) return heading;
    if (heading) figures.firstText = await watch.firstText(heading.rect, launched, deadline);
    const gaps = await execute(gapsOf);
    figures.openStall = longestStall(gaps, launched, rendered);
    if (figures.firstText !== undefined)
      figures.stallAfterFirst = longestStall(gaps, launched + figures.firstText, rendered);
    figures.pss = await deadline.race(memory);
    return figures;
  } catch (error) {
    if (!calibration) throw error;
    return unfinished(figures, error, memory);
  } finally {
    watch?.stop();
    child.stdin.end();
    const ended = new Promise((resolve) => child.once('exit', resolve));
    if (
      child.exitCode === null &&
      (await Promise.race([ended, sleep(5000).then(() => 'late')])) === 'late'
    ) {
      child.kill('SIGKILL');
      await ended;
    }
    rmSync(scratch, { recursive: true, force: true });
  }
}

// ---- the table ----

const ROWS = [
  ['firstText', 'first frame with document text', 'ms', true],
  ['rendered', 'fully rendered', 'ms', true],
  ['openStall', 'longest stall, launch to rendered', 'ms', true],
  ['stallAfterFirst', 'longest stall, first text to rendered', 'ms', true],
  ['pss', 'PSS of the process tree at 5 s', 'MB', true],
  ['quietAfter', 'page quiet after rendered', 'ms', false],
  ['rerenderDom', 'one-line change: new text in page', 'ms', false],
  ['rerenderFrame', 'one-line change: next frame', 'ms', false],
  ['rerenderStall', 'one-line change: longest stall', 'ms', false],
  ['searchDom', `search key "${SEARCH_KEY}": counter+marks`, 'ms', false],
  ['searchFrame', `search key "${SEARCH_KEY}": next frame`, 'ms', false],
  ['searchStall', `search key "${SEARCH_KEY}": longest stall`, 'ms', false],
];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const number = (value) => (value >= 100 ? value.toFixed(0) : value.toFixed(1));

/** "min / median / max" of the runs that reached the figure, with how many did not. */
function spread(runs, key) {
  const values = runs.map((run) => run[key]).filter((value) => Number.isFinite(value));
  const missing = runs.length - values.length;
  const timedOut = runs.filter((run) => run.timedOut && !Number.isFinite(run[key])).length;
  if (!values.length) return timedOut ? 'timeout' : 'n/a';
  const text =
    values.length === 1
      ? number(values[0])
      : `${number(Math.min(...values))} / ${number(median(values))} / ${number(Math.max(...values))}`;
  return missing ? `${text} (${timedOut ? `${timedOut} timeout` : `${missing} n/a`})` : text;
}

/** The reader's figure over the bare window's, run by run: median (min–max). */
function ratio(pairs, key) {
  const values = pairs
    .map(([reader, bare]) => reader[key] / bare[key])
    .filter((value) => Number.isFinite(value));
  if (!values.length) return '';
  const text = `${median(values).toFixed(2)}×`;
  return values.length === 1
    ? text
    : `${text} (${Math.min(...values).toFixed(2)}–${Math.max(...values).toFixed(2)})`;
}

function printTable(doc, pairs) {
  const readers = pairs.map(([reader]) => reader);
  const bares = pairs.map(([, bare]) => bare);
  const probe = readers.map((run) => run.probeFrom).filter(Number.isFinite);
  console.log(
    `\n${doc.label} (${doc.bytes} bytes, ${pairs.length} run${pairs.length > 1 ? 's' : ''}; cmark-gfm took ${number(doc.cmarkMs)} ms)`,
  );
  const rows = [
    ['figure (min / median / max)', 'quillmere', 'bare window', 'quillmere / bare'],
    ...ROWS.map(([key, title, unit, both]) => [
      `${title}, ${unit}`,
      spread(readers, key),
      both ? spread(bares, key) : '—',
      both ? ratio(pairs, key) : '',
    ]),
  ];
  const widths = rows[0].map((_, i) => Math.max(...rows.map((row) => row[i].length)) + 2);
  for (const row of rows) {
    console.log(
      row
        .map((cell, i) => cell.padEnd(widths[i]))
        .join('')
        .trimEnd(),
    );
  }
  if (probe.length) {
    console.log(
      `(the reader's stall probe starts when the driver first runs a script: ${number(median(probe))} ms after launch, median)`,
    );
  }
}

// ---- main ----

const options = parseOptions(process.argv.slice(2));
const work = mkdtempSync(path.join(tmpdir(), 'quillmere-bench-'));
try {
  const tools = buildTools(work);
  const documents = writeDocuments(options.sizes, work);
  const version = (command, args) => {
    try {
      return execFileSync(command, args, { encoding: 'utf8' }).split('\n')[0].trim();
    } catch {
      return '?';
    }
  };
  console.log(
    `reader window benchmark: ${options.exe}\n` +
      `WebKitGTK ${version('pkg-config', ['--modversion', 'webkit2gtk-4.1'])}, ${version('cmark-gfm', ['--version']).split(' - ')[0]}, ` +
      `${cpus().length} cores, ${load()}`,
  );

  // A first launch of each, on a small document, warms the caches and shows where the first
  // heading is drawn; every generated document starts with the same screen.
  const [small] = writeDocuments([{ label: 'calibration', bytes: 5 * 1024 }], work);
  const readerHeading = await runReader(options, tools, small, null);
  if (!readerHeading) throw new Error('the reader showed no first heading');
  const bareHeading = await runBare(options, tools, small, readerHeading.window, null);
  if (!bareHeading) throw new Error('the bare window showed no first heading');
  const size = readerHeading.window;

  for (const doc of documents) {
    const pairs = [];
    for (let run = 0; run < options.runs; run++) {
      const order = run % 2 === 0 ? ['reader', 'bare'] : ['bare', 'reader'];
      const pair = {};
      for (const which of order) {
        pair[which] =
          which === 'reader'
            ? await runReader(options, tools, doc, readerHeading)
            : await runBare(options, tools, doc, size, bareHeading);
        const f = pair[which];
        console.error(
          `  ${doc.label} run ${run + 1} ${which}: ` +
            ROWS.filter(([key]) => Number.isFinite(f[key]))
              .map(([key]) => `${key} ${number(f[key])}`)
              .join(', ') +
            (f.timedOut ? ' (timeout)' : ''),
        );
        await sleep(500); // the helper processes of the last launch leave the machine
      }
      pairs.push([pair.reader, pair.bare]);
    }
    printTable(doc, pairs);
  }
  console.log(`\n${load()} at the end`);
} catch (error) {
  console.error(`reader window benchmark: ${error instanceof Timeout ? 'timeout' : error.stack}`);
  process.exitCode = 1;
} finally {
  rmSync(work, { recursive: true, force: true });
}
