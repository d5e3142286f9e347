// Times diagrams and charts in the real window (WebKitWebDriver): from opening a document with
// 20 diagrams and 20 charts to the last drawing in place, and the longest stall of the page's
// thread meanwhile. "First" is the page's first such document (the libraries load with it);
// "again" opens a copy of it in the same window, with the libraries loaded.
//
//   xvfb-run -a dbus-run-session -- node bench/diagrams.bench.mjs --exe ../build/quillmere
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { launchQuillmere } from '../../tests/functional/support/webdriver.mjs';

const { values } = parseArgs({
  options: { exe: { type: 'string' }, runs: { type: 'string', default: '3' } },
});
if (!values.exe) throw new Error('--exe names the executable');
const RUNS = Number(values.runs);
const DIAGRAMS = 20;
const CHARTS = 20;

const diagram = [
  (n) =>
    `flowchart LR\n  A${n}[Start ${n}] --> B{Check}\n  B -->|yes| C[Done]\n  B -->|no| D[Again] --> A${n}`,
  (n) => `sequenceDiagram\n  Alice->>Bob: Hello ${n}\n  Bob-->>Alice: Hi\n  Alice->>Carol: Later`,
  (n) => `classDiagram\n  Animal${n} <|-- Duck\n  Animal${n} : +int age\n  Duck : +swim()`,
  (n) => `stateDiagram-v2\n  [*] --> Still${n}\n  Still${n} --> Moving\n  Moving --> [*]`,
  (n) => `pie title Share ${n}\n  "a" : ${n + 1}\n  "b" : 3\n  "c" : 5`,
];
const points = (n) => Array.from({ length: 50 }, (_, i) => ({ x: i, y: (i * (n + 3)) % 17 }));
const chart = [
  (n) => ({
    data: { values: points(n) },
    mark: 'bar',
    encoding: { x: { field: 'x', type: 'ordinal' }, y: { field: 'y', type: 'quantitative' } },
  }),
  (n) => ({
    data: { values: points(n) },
    transform: [{ calculate: 'datum.y * 2', as: 'z' }],
    mark: 'line',
    encoding: { x: { field: 'x', type: 'quantitative' }, y: { field: 'z', type: 'quantitative' } },
  }),
  (n) => ({
    data: { values: points(n) },
    mark: 'point',
    encoding: {
      x: { field: 'x', type: 'quantitative' },
      y: { field: 'y', type: 'quantitative' },
      color: { field: 'y', type: 'quantitative' },
    },
  }),
];

function benchDocument() {
  const parts = ['# Drawings\n'];
  for (let n = 0; n < Math.max(DIAGRAMS, CHARTS); n++) {
    parts.push(`## Part ${n}\n\nSome text before the drawings of part ${n}.\n`);
    if (n < DIAGRAMS) parts.push('```mermaid\n' + diagram[n % diagram.length](n) + '\n```\n');
    if (n < CHARTS)
      parts.push('```vega-lite\n' + JSON.stringify(chart[n % chart.length](n)) + '\n```\n');
  }
  return parts.join('\n');
}

/** Opens the document and resolves with the time to the last drawing and the longest stall. */
async function measureOpen(app, path) {
  await app.execute(
    (documentPath, diagrams, charts) => {
      const result = { done: null, stall: 0 };
      window.__bench = result;
      const start = performance.now();
      let last = start;
      const tick = () => {
        const now = performance.now();
        result.stall = Math.max(result.stall, now - last);
        last = now;
        if (result.done === null) setTimeout(tick, 0);
      };
      setTimeout(tick, 0);
      const diagramsDone = () =>
        document.querySelectorAll('.mermaid-diagram, .mermaid-error').length === diagrams;
      const chartsDone = () =>
        document.querySelectorAll('.vega-chart, .vega-error').length === charts &&
        [...document.querySelectorAll('.vega-chart')].every((c) =>
          c.querySelector('svg .mark-group'),
        );
      const observer = new MutationObserver(() => {
        const now = performance.now() - start;
        if (result.diagrams === undefined && diagramsDone()) result.diagrams = now;
        if (result.charts === undefined && chartsDone()) result.charts = now;
        if (result.diagrams !== undefined && result.charts !== undefined) {
          result.done = Math.max(result.diagrams, result.charts);
          result.errors = document.querySelectorAll('.mermaid-error, .vega-error').length;
          observer.disconnect();
        }
      });
      observer.observe(document.body, { childList: true, subtree: true });
      window.__QUILLMERE_EVENT__('drag-drop', {
        type: 'drop',
        paths: [documentPath],
        position: { x: 5, y: 5 },
      });
    },
    path,
    DIAGRAMS,
    CHARTS,
  );
  const deadline = Date.now() + 120000;
  for (;;) {
    const result = await app.execute(() => (window.__bench.done === null ? null : window.__bench));
    if (result !== null) return result;
    if (Date.now() > deadline) throw new Error('the drawings did not finish in 2 minutes');
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const folder = mkdtempSync(join(tmpdir(), 'quillmere-bench-'));
try {
  const paths = ['drawings.md', 'copy.md'].map((name) => join(folder, name));
  for (const path of paths) writeFileSync(path, benchDocument());
  const first = [];
  const again = [];
  for (let run = 0; run < RUNS; run++) {
    const data = join(folder, `run-${run}`);
    const env = {};
    for (const name of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME']) {
      env[name] = join(data, name);
      mkdirSync(env[name], { recursive: true });
    }
    const app = await launchQuillmere({ exe: values.exe, env });
    try {
      await app.waitFor(() => document.querySelector('#root > div') !== null, { timeout: 20000 });
      for (const [index, list] of [first, again].entries()) {
        const result = await measureOpen(app, paths[index]);
        if (result.errors > 0) throw new Error(`${result.errors} drawings failed`);
        list.push(result);
      }
    } finally {
      await app.close();
    }
  }
  const ms = (value) => `${value.toFixed(0)} ms`.padStart(8);
  console.log(
    `${DIAGRAMS} diagrams + ${CHARTS} charts   open→last drawing   longest stall   (diagrams / charts done)`,
  );
  for (const [label, list] of [
    ['first', first],
    ['again', again],
  ]) {
    const figure = (name) => ms(median(list.map((r) => r[name])));
    console.log(
      `${label.padEnd(26)} ${figure('done')}          ${figure('stall')}        (${figure('diagrams').trim()} / ${figure('charts').trim()})`,
    );
  }
  console.log(`(median of ${RUNS} runs; the real window under Xvfb; stalls measured with a`);
  console.log(' zero-delay timer, so each includes up to ~4 ms of timer clamping)');
} finally {
  rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}
