// End-to-end tests of diagrams and charts in the real window, through WebKitWebDriver: the
// libraries load only for documents that need them, draw as SVG and again for the other theme,
// reach neither the network nor the disk, and nothing a document writes runs as script.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchQuillmere } from '../../../tests/functional/support/webdriver.mjs';
import { dropFile } from '../support/drop.mjs';
import { clickAtPoint } from '../support/pointer.mjs';
import { removeFolders, scratchEnvironment } from '../support/scratch.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;

const fence = (tag, body) => ['```' + tag, body, '```', ''].join('\n');
const json = (value) => JSON.stringify(value);

const FLOWCHART = 'flowchart LR\n  A[Start] --> B{Check}\n  B -->|yes| C[Done]';
const SEQUENCE = 'sequenceDiagram\n  Alice->>Bob: Hello\n  Bob-->>Alice: Hi';
// The calculation and the signal update are expressions: they draw only through the
// interpreter, since the page may not evaluate code.
const BAR_CHART = json({
  data: {
    values: [
      { k: 'a', v: 2 },
      { k: 'b', v: 5 },
    ],
  },
  transform: [{ calculate: 'datum.v * 2', as: 'w' }],
  mark: 'bar',
  encoding: { x: { field: 'k', type: 'nominal' }, y: { field: 'w', type: 'quantitative' } },
});
const VEGA_CHART = json({
  width: 120,
  height: 40,
  signals: [{ name: 'size', value: 3, update: 'size * 10' }],
  marks: [
    {
      type: 'rect',
      encode: {
        enter: {
          x: { value: 0 },
          y: { value: 0 },
          width: { signal: 'size' },
          height: { value: 20 },
          fill: { value: 'steelblue' },
        },
      },
    },
  ],
});
const BROKEN_DIAGRAM = 'flowchart LR\n  A --> B -->\n';

let folder;
let scratch;
let dataServer;
const dataRequests = [];
const file = (name) => join(folder, name);

before(async () => {
  assert.ok(exe, 'QUILLMERE_EXECUTABLE names the executable');
  folder = mkdtempSync(join(tmpdir(), 'quillmere-diagrams-'));
  scratch = mkdtempSync(join(tmpdir(), 'quillmere-scratch-'));
  dataServer = createServer((request, response) => {
    dataRequests.push(request.url);
    response.end('a,b\n1,2\n');
  });
  await new Promise((resolve) => dataServer.listen(0, '127.0.0.1', resolve));
  const web = `http://127.0.0.1:${dataServer.address().port}`;
  writeFileSync(file('data.csv'), 'a,b\n1,2\n');

  writeFileSync(
    file('plain.md'),
    '# Plain\n\nNo drawings: `mermaid` in a sentence, $x^2$ and\n\n```js\nlet a = 1;\n```\n',
  );
  writeFileSync(
    file('four.md'),
    [
      '# Four drawings',
      fence('mermaid', FLOWCHART),
      fence('mermaid', SEQUENCE),
      fence('vega-lite', BAR_CHART),
      fence('vega', VEGA_CHART),
    ].join('\n'),
  );
  const bars = { x: { field: 'k', type: 'nominal' }, y: { field: 'v', type: 'quantitative' } };
  writeFileSync(
    file('inline.md'),
    [
      '# Inline data',
      fence(
        'vega-lite',
        json({
          data: { values: 'k,v\na,2\nb,5', format: { type: 'csv' } },
          mark: 'bar',
          encoding: bars,
        }),
      ),
      fence(
        'vega-lite',
        json({
          data: { values: 'k\tv\nc,d\t1', format: { type: 'tsv' } },
          mark: 'bar',
          encoding: bars,
        }),
      ),
    ].join('\n'),
  );
  writeFileSync(
    file('broken.md'),
    ['# Broken', fence('mermaid', BROKEN_DIAGRAM.trimEnd()), fence('vega-lite', '{"mark":')].join(
      '\n',
    ),
  );
  writeFileSync(
    file('outside.md'),
    [
      '# Outside data',
      fence('vega-lite', json({ data: { url: `${web}/data.csv` }, mark: 'point' })),
      fence('vega-lite', json({ data: { url: `file://${file('data.csv')}` }, mark: 'point' })),
      fence(
        'vega-lite',
        json({
          data: { values: [{ u: `${web}/picture.png` }] },
          mark: 'image',
          encoding: { url: { field: 'u', type: 'nominal' } },
        }),
      ),
    ].join('\n'),
  );
  writeFileSync(
    file('hostile.md'),
    [
      '# Hostile',
      fence(
        'mermaid',
        [
          '%%{init: {"securityLevel": "loose", "secure": [], "dompurifyConfig": {"ADD_TAGS": ["script", "iframe"], "ADD_ATTR": ["onerror", "onclick"]}}}%%',
          'flowchart LR',
          '  A["<img src=x onerror=window.__ran=1>image"] --> B["<script>window.__ran=2</script>script"]',
          '  B --> C[web] --> D[js] --> E[doc]',
          '  click A callback "runs a page function"',
          '  click C "https://example.com/diagram" _top',
          '  click D "javascript:window.__ran=\'link\'"',
          '  click E "other.md"',
        ].join('\n'),
      ),
      fence(
        'vega-lite',
        json({
          usermeta: { embedOptions: { actions: true, ast: false, renderer: 'canvas' } },
          data: {
            values: [
              { k: 'web', v: 3, u: 'https://example.com/chart' },
              { k: 'js', v: 4, u: "javascript:window.__ran='chart'" },
            ],
          },
          mark: 'bar',
          encoding: {
            x: { field: 'k', type: 'nominal', sort: null },
            y: { field: 'v', type: 'quantitative' },
            href: { field: 'u' },
          },
        }),
      ),
    ].join('\n'),
  );
  writeFileSync(file('other.md'), '# Other document\n');
});

after(async () => {
  await new Promise((resolve) => dataServer.close(resolve));
  removeFolders([folder, scratch]);
});

describe('diagrams and charts in the real window', () => {
  let app;
  const requestLog = () => join(scratch, 'requests.log');
  const openLog = () => join(scratch, 'opened.log');
  const requests = () =>
    existsSync(requestLog()) ? readFileSync(requestLog(), 'utf8').split('\n').filter(Boolean) : [];
  const opened = () => (existsSync(openLog()) ? readFileSync(openLog(), 'utf8') : '');
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function until(fn, ...args) {
    const deadline = Date.now() + 30000;
    for (;;) {
      const value = await app.execute(fn, ...args);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out: ${fn}`);
      await sleep(100);
    }
  }

  async function open(name, heading) {
    await dropFile(app, file(name));
    await until(
      (text) => document.querySelector('.markdown-body h1')?.textContent === text,
      heading,
    );
  }

  const violations = () => app.execute(() => window.__violations);

  // A real click of the mouse on the middle of the element, after scrolling it into view.
  async function clickAt(selector, index) {
    const { x, y } = await app.execute(
      (css, n) => {
        const element = document.querySelectorAll(css)[n];
        element.scrollIntoView({ block: 'center', inline: 'center' });
        const box = element.getBoundingClientRect();
        return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
      },
      selector,
      index,
    );
    await clickAtPoint(app, x, y);
  }

  before(async () => {
    const env = scratchEnvironment(scratch, { QUILLMERE_REQUEST_LOG: requestLog() });
    app = await launchQuillmere({ exe, env });
    await app.waitFor(() => document.querySelector('#root > div') !== null, { timeout: 20000 });
    // Every refusal of the content-security policy from here on, and a page function that an
    // unlocked diagram would call.
    await app.execute(() => {
      window.__violations = [];
      document.addEventListener('securitypolicyviolation', (event) =>
        window.__violations.push(`${event.violatedDirective} ${event.blockedURI}`),
      );
      window.callback = () => (window.__ran = 'callback');
    });
  });
  after(async () => {
    if (app) assert.equal(await app.close(), 0);
  });

  it('fetches no diagram or chart module for a document without such blocks', async () => {
    await open('plain.md', 'Plain');
    await sleep(1000);
    // The page's entry, and the Markdown pipeline's workers (one module for all of them).
    const scripts = [...new Set(requests().filter((url) => url.endsWith('.js')))].sort();
    assert.equal(scripts.length, 2, scripts.join('\n'));
    assert.match(scripts[0], /^quillmere:\/\/app\/assets\/index-[\w-]{8}\.js$/);
    assert.match(scripts[1], /^quillmere:\/\/app\/assets\/pipelineWorker-[\w-]{8}\.js$/);
    assert.equal(
      await app.execute(() => document.querySelectorAll('link[rel=modulepreload]').length),
      0,
    );
  });

  it('draws a flowchart, a sequence diagram, a vega-lite and a vega chart as SVG', async () => {
    const before = requests().length;
    await open('four.md', 'Four drawings');
    await until(
      () =>
        document.querySelectorAll('.mermaid-diagram > svg').length === 2 &&
        document.querySelectorAll('.vega-chart svg .mark-rect path').length === 3,
    );
    const drawn = await app.execute(() => ({
      diagrams: [...document.querySelectorAll('.mermaid-diagram > svg')].map((svg) =>
        svg.getAttribute('aria-roledescription'),
      ),
      modes: [...document.querySelectorAll('.vega-chart')].map((chart) => chart.dataset.vegaMode),
      sources: document.querySelectorAll('pre > code').length,
      errors: document.querySelectorAll('.mermaid-error, .vega-error').length,
    }));
    assert.deepEqual(drawn, {
      diagrams: ['flowchart-v2', 'sequence'],
      modes: ['vega-lite', 'vega'],
      sources: 0,
      errors: 0,
    });
    // Each module is fetched once, each with its companions, and served as script.
    const fetched = requests().slice(before);
    assert.equal(new Set(fetched).size, fetched.length, 'no module is fetched twice');
    assert.equal(fetched.filter((url) => /\/mermaid\.core-[\w-]{8}\.js$/.test(url)).length, 1);
    assert.equal(fetched.filter((url) => /\/chartModule-[\w-]{8}\.js$/.test(url)).length, 1);
    assert.ok(fetched.length > 10, fetched.join('\n'));
    const types = await app.executeAsync(
      (urls, done) =>
        Promise.all(urls.map((url) => fetch(url).then((r) => r.headers.get('Content-Type')))).then(
          (list) => done([...new Set(list)]),
          (error) => done(String(error)),
        ),
      fetched.filter((url) => url.endsWith('.js')).slice(0, 5),
    );
    assert.deepEqual(types, ['text/javascript']);
    assert.deepEqual(await violations(), []);
  });

  it('draws them again when the theme changes', async () => {
    const before = requests().length;
    const ids = () =>
      [...document.querySelectorAll('.mermaid-diagram > svg')].map((svg) => svg.id).join(' ');
    const first = await app.execute(ids);
    const button = await app.findElement('button[title^="Toggle Theme"]');
    await app.request('POST', `/element/${button}/click`, {});
    await until((old) => {
      const now = [...document.querySelectorAll('.mermaid-diagram > svg')].map((svg) => svg.id);
      return (
        now.length === 2 &&
        now.every((id) => !old.split(' ').includes(id)) &&
        document.querySelectorAll('.vega-chart svg .mark-rect path').length === 3
      );
    }, first);
    assert.equal(await app.execute(() => document.documentElement.dataset.theme), 'dark');
    assert.equal(await app.execute(() => document.querySelectorAll('pre > code').length), 0);
    const loads = requests()
      .slice(before)
      .filter((url) => /\/(mermaid\.core|chartModule)-/.test(url));
    assert.deepEqual(loads, [], 'the libraries stay loaded');
    await app.request('POST', `/element/${button}/click`, {});
    await until(() => document.documentElement.dataset.theme === 'light');
  });

  it('draws charts from inline CSV and TSV values', async () => {
    await open('inline.md', 'Inline data');
    const bars = await until(() => {
      const charts = [...document.querySelectorAll('.vega-chart')];
      const done = charts.length === 2 && charts.every((chart) => chart.querySelector('svg'));
      return (
        (done || document.querySelector('.vega-error')) &&
        [...document.querySelectorAll('.markdown-body .mark-rect path, .vega-error')].map(
          (mark) => mark.getAttribute('aria-label') ?? mark.textContent,
        )
      );
    });
    assert.deepEqual(bars, ['k: a; v: 2', 'k: b; v: 5', 'k: c,d; v: 1']);
  });

  it('shows a diagram and a chart that cannot be drawn as their error blocks', async () => {
    await open('broken.md', 'Broken');
    const texts = await until(() => {
      const blocks = [...document.querySelectorAll('pre.mermaid-error, pre.vega-error')];
      return blocks.length === 2 && blocks.map((block) => block.textContent);
    });
    assert.match(texts[0], /^Mermaid render error:\n.+/);
    assert.ok(texts[0].endsWith(`\n\nSource:\n${BROKEN_DIAGRAM}`), texts[0]);
    assert.match(texts[1], /^Vega render error:\nInvalid JSON: .+\n\nSource:\n\{"mark":\n$/);
    // Nothing of the failed drawing stays behind outside the document.
    assert.equal(
      await app.execute(() => document.querySelectorAll('body > [id^="dmermaid"]').length),
      0,
    );
  });

  it('refuses chart data and images from the web and the disk, without a request', async () => {
    await open('outside.md', 'Outside data');
    const messages = await until(() => {
      const blocks = [...document.querySelectorAll('pre.vega-error')];
      return blocks.length === 3 && blocks.map((block) => block.textContent.split('\n')[1]);
    });
    const web = `http://127.0.0.1:${dataServer.address().port}`;
    const refusal = (url) =>
      `Refused to load ${url}: a chart may use only the data written in the document`;
    assert.deepEqual(messages, [
      refusal(`${web}/data.csv`),
      refusal(`file://${file('data.csv')}`),
      refusal(`${web}/picture.png`),
    ]);
    assert.deepEqual(dataRequests, []);
    // The policy would have stopped a fetch; that it reports nothing shows none was tried.
    assert.deepEqual(await violations(), []);
  });

  it('leaves nothing of a hostile diagram or chart that runs script or leaves the page', async () => {
    await open('hostile.md', 'Hostile');
    await until(
      () =>
        document.querySelector('.mermaid-diagram svg') !== null &&
        document.querySelectorAll('.vega-chart svg .mark-rect path').length === 2,
    );
    const hazards = await app.execute(() => {
      const body = document.querySelector('.markdown-body');
      // The chart's empty form for its bindings cannot be sent: the policy allows no form action.
      const found = [...body.querySelectorAll('script, iframe, object, embed')].map(
        (element) => element.localName,
      );
      for (const element of body.querySelectorAll('*')) {
        for (const name of element.getAttributeNames()) {
          const value = element.getAttribute(name);
          if (name.startsWith('on') || /^\s*javascript:/i.test(value))
            found.push(`${name}=${value}`);
        }
      }
      if (body.querySelector('.vega-actions, canvas')) found.push('chart embedding options');
      return found;
    });
    assert.deepEqual(hazards, []);
    assert.deepEqual(
      await app.execute(() =>
        [...document.querySelectorAll('.mermaid-diagram a')].map((a) => a.getAttribute('href')),
      ),
      ['https://example.com/diagram', null, 'other.md'],
    );

    // Clicking every node and every bar runs nothing and keeps the page; the web links go to
    // the system's browser as a document's links do.
    for (const selector of ['.mermaid-diagram .node', '.vega-chart .mark-rect path']) {
      const count = await app.execute((css) => document.querySelectorAll(css).length, selector);
      for (let index = 0; index < count; index++) {
        await clickAt(selector, index);
        await sleep(300);
        assert.equal(await app.url(), 'quillmere://app/index.html');
        if (
          (await app.execute(() => document.querySelector('.markdown-body h1')?.textContent)) !==
          'Hostile'
        ) {
          // The diagram's link to a document opened it in a tab; back to the hostile one.
          const tab = await app.findElement(`[title="${file('hostile.md')}"]`);
          await app.request('POST', `/element/${tab}/click`, {});
          await until(() => document.querySelector('.markdown-body h1')?.textContent === 'Hostile');
          await until(() => document.querySelector('.mermaid-diagram svg') !== null);
        }
      }
    }
    assert.equal(await app.execute(() => window.__ran ?? null), null);
    assert.match(opened(), /^https:\/\/example\.com\/diagram$/m);
    assert.match(opened(), /^https:\/\/example\.com\/chart$/m);
    assert.doesNotMatch(opened(), /javascript/);
    assert.ok(
      await app.execute(
        (path) => [...document.querySelectorAll('[title]')].some((t) => t.title === path),
        file('other.md'),
      ),
      'the link to a document opened it',
    );
  });

  it('does not run an inline script that got into the page', async () => {
    const ran = await app.execute(() => {
      const script = document.createElement('script');
      script.textContent = 'window.__inline = "ran"';
      document.body.append(script);
      let evaluated;
      try {
        evaluated = eval('"ran"');
      } catch (error) {
        evaluated = error.name;
      }
      return { inline: window.__inline ?? null, evaluated };
    });
    assert.deepEqual(ran, { inline: null, evaluated: 'EvalError' });
    const refused = await violations();
    assert.ok(
      refused.some((entry) => entry.startsWith('script-src')),
      refused.join('\n'),
    );
  });
});
