// Times in-document search on the live content in Debian's chromium: the generated 1 MB
// document's HTML fills a container (its blocks skipped by layout off screen, as the page does),
// the index is built, then each keystroke of a query typed letter by letter, steps of the
// current match, and one block of the content replaced. For each: the time to the count (the
// call), to the current match's mark, until every mark is in, and the longest stall of the
// page's thread meanwhile (the largest gap between turns of a probe that runs between tasks,
// layout and paint included). The string marking (re-marking and replacing the whole HTML) is
// timed for the first keystrokes, for comparison.
//
//   npm run bench:search
import { build } from 'vite';
import { chromium } from 'playwright-core';
import { renderMarkdown } from '../src/pipeline';
import { generateDocument } from './generateDocument';

const QUERIES = ['s', 'nested', 'item 7777'];
const STEPS = 20;
const CHANGES = 20;
const OLD_KEYSTROKES = 2;

/** One module of the page as a script that puts its exports on `window[name]`. */
async function bundle(entry, name) {
  const [output] = await build({
    configFile: false,
    logLevel: 'error',
    build: {
      write: false,
      minify: false,
      lib: { entry: new URL(entry, import.meta.url).pathname, formats: ['iife'], name },
    },
  });
  return output.output[0].code;
}

const { html } = await renderMarkdown(generateDocument(1024 * 1024));
const scripts = [
  await bundle('../src/view/searchHighlights.ts', 'benchHighlights'),
  await bundle('../src/view/searchMarking.ts', 'benchMarking'),
];

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  await page.setContent(
    '<style>.markdown-body > * { content-visibility: auto; contain-intrinsic-size: auto 60px; }</style>' +
      '<div id="content" class="markdown-body"></div>',
  );
  for (const content of scripts) await page.addScriptTag({ content });
  const figures = await page.evaluate(
    async ([documentHTML, queries, steps, changes, oldKeystrokes]) => {
      const root = document.getElementById('content');
      root.innerHTML = documentHTML;
      void root.offsetHeight;
      const rows = [];
      let times = [];

      // The largest gap between two turns of a probe that posts itself a message each turn.
      const probe = () => {
        const channel = new MessageChannel();
        let last = performance.now();
        let longest = 0;
        let running = true;
        channel.port1.onmessage = () => {
          const now = performance.now();
          longest = Math.max(longest, now - last);
          last = now;
          if (running) channel.port2.postMessage(null);
        };
        channel.port2.postMessage(null);
        return () => {
          running = false;
          channel.port1.close();
          return Math.max(longest, performance.now() - last);
        };
      };
      // The call, the current match's mark, everything in, and the longest stall.
      const timed = async (work, current) => {
        const stop = probe();
        const start = performance.now();
        const result = work();
        const called = performance.now() - start;
        const selector = `mark[data-search="${current}"]`;
        const marked = current > 0 && root.querySelector(selector) !== null;
        const toMark = marked ? performance.now() - start : NaN;
        await highlights.settled();
        const done = performance.now() - start;
        // A frame after the last slice, so that its layout is in the stall.
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        times.push([called, toMark, done, stop()]);
        return result;
      };
      const row = (label, note) => {
        rows.push([label, times, note]);
        times = [];
      };

      let highlights = null;
      await timed(() => (highlights = new window.benchHighlights.SearchHighlights(root)), 0);
      const texts = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      let textNodes = 0;
      while (texts.nextNode() !== null) textNodes++;
      row('index the content', `${textNodes} text nodes`);
      for (const query of queries) {
        let count = 0;
        for (let i = 1; i <= query.length; i++) {
          const state = { query: query.slice(0, i), matchCase: false, currentMatch: 1 };
          count = await timed(() => highlights.update(state), 1);
        }
        const each = times.map(([call, , done]) => `${call.toFixed(0)}/${done.toFixed(0)}`);
        row(`keystrokes "${query}"`, `${count} matches; each (count/all in): ${each.join(' ')}`);
        highlights.clear();
        await highlights.settled();
      }
      const state = { query: 'nested', matchCase: false, currentMatch: 1 };
      const total = highlights.update(state);
      await highlights.settled();
      for (let i = 0; i < steps; i++) {
        state.currentMatch = 1 + ((i * 997) % total);
        await timed(() => highlights.update(state), state.currentMatch);
      }
      row('current match step', `of ${total} ("nested")`);
      for (let i = 0; i < changes; i++) {
        const blocks = root.children;
        const block = document.createElement('p');
        block.textContent = `A nested paragraph, nested again ${i}.`;
        blocks[Math.floor(blocks.length / 2) + i].replaceWith(block);
        await timed(() => highlights.contentChanged(), 1);
      }
      row('one middle block replaced', `${root.children.length} blocks`);
      await timed(() => highlights.clear(), 0);
      row('clear', '');
      highlights.dispose();
      for (let i = 1; i <= oldKeystrokes; i++) {
        const query = queries[1].slice(0, i);
        const mark = () => window.benchMarking.markSearchMatches(documentHTML, query, 1);
        await timed(() => (root.innerHTML = mark().displayHTML), 1);
      }
      row(
        'string marking keystroke',
        `"${queries[1].slice(0, oldKeystrokes)}", whole HTML re-marked and replaced`,
      );
      return rows;
    },
    [html, QUERIES, STEPS, CHANGES, OLD_KEYSTROKES],
  );

  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const ms = (value) => (value === undefined ? '-' : value.toFixed(1)).padStart(8);
  // Median and max of one column, leaving out what was not measured.
  const column = (rows, k) => {
    const values = rows.map((r) => r[k]).filter((v) => !Number.isNaN(v));
    return values.length === 0
      ? `${ms()} ${ms()}`
      : `${ms(median(values))} ${ms(Math.max(...values))}`;
  };
  const heads = ['count', 'current mark', 'all in', 'longest stall'];
  console.log(`1 MB document, ${(html.length / 1024).toFixed(0)} KiB of HTML (chromium)`);
  console.log(`${'ms: median max'.padEnd(26)} ${heads.map((h) => h.padStart(17)).join(' ')}     n`);
  for (const [label, rows, note] of figures) {
    const columns = [0, 1, 2, 3].map((k) => column(rows, k)).join(' ');
    console.log(`${label.padEnd(26)} ${columns} ${String(rows.length).padStart(5)}  ${note}`);
  }
} finally {
  await browser.close();
}
