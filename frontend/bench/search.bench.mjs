// Times in-document search on the live content in Debian's chromium: the generated 1 MB
// document's HTML fills a container, then each keystroke of a query typed letter by letter,
// steps of the current match, and one block of the content replaced. Each figure is the time
// of the call plus the layout it causes. The string marking (re-marking and replacing the whole
// HTML) is timed for the first keystrokes, for comparison.
//
//   npm run bench:search
import { build } from 'vite';
import { chromium } from 'playwright-core';
import { renderMarkdown } from '../src/pipeline';
import { generateDocument } from './generateDocument';

const QUERIES = ['nested', 'item 7777'];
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
  await page.setContent('<div id="content" class="markdown-body"></div>');
  for (const content of scripts) await page.addScriptTag({ content });
  const figures = await page.evaluate(
    ([documentHTML, queries, steps, changes, oldKeystrokes]) => {
      const root = document.getElementById('content');
      root.innerHTML = documentHTML;
      void root.offsetHeight;
      const rows = [];
      let times = [];
      // The call alone, and the call with the layout it causes.
      const timed = (work) => {
        const start = performance.now();
        const result = work();
        const called = performance.now() - start;
        void root.offsetHeight;
        times.push([called, performance.now() - start]);
        return result;
      };
      const row = (label, note) => {
        rows.push([label, times, note]);
        times = [];
      };

      const highlights = timed(() => new window.benchHighlights.SearchHighlights(root));
      const texts = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      let textNodes = 0;
      while (texts.nextNode() !== null) textNodes++;
      row('index the content', `${textNodes} text nodes`);
      for (const query of queries) {
        let count = 0;
        for (let i = 1; i <= query.length; i++) {
          const state = { query: query.slice(0, i), matchCase: false, currentMatch: 1 };
          count = timed(() => highlights.update(state));
        }
        const each = times.map((pair) => pair.map((ms) => ms.toFixed(0)).join('/')).join(' ');
        row(`keystrokes "${query}"`, `${count} matches; each (call/with layout): ${each}`);
      }
      const state = { query: 'nested', matchCase: false, currentMatch: 1 };
      const total = highlights.update(state);
      for (let i = 0; i < steps; i++) {
        state.currentMatch = 1 + ((i * 997) % total);
        timed(() => highlights.update(state));
      }
      row('current match step', `of ${total}`);
      for (let i = 0; i < changes; i++) {
        const blocks = root.children;
        const block = document.createElement('p');
        block.textContent = `A nested paragraph, nested again ${i}.`;
        blocks[Math.floor(blocks.length / 2) + i].replaceWith(block);
        timed(() => highlights.contentChanged());
      }
      row('one middle block replaced', `${root.children.length} blocks`);
      timed(() => highlights.clear());
      row('clear', '');
      for (let i = 1; i <= oldKeystrokes; i++) {
        const query = queries[0].slice(0, i);
        const mark = () => window.benchMarking.markSearchMatches(documentHTML, query, 1);
        timed(() => (root.innerHTML = mark().displayHTML));
      }
      row('string marking keystroke', 'whole HTML re-marked and replaced');
      return rows;
    },
    [html, QUERIES, STEPS, CHANGES, OLD_KEYSTROKES],
  );

  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const ms = (value) => value.toFixed(1).padStart(9);
  console.log(`1 MB document, ${(html.length / 1024).toFixed(0)} KiB of HTML (chromium)`);
  console.log(
    `${'ms per step'.padEnd(26)}   call: median      max   with layout: median      max    n`,
  );
  for (const [label, pairs, note] of figures) {
    const calls = pairs.map(([call]) => call);
    const full = pairs.map(([, withLayout]) => withLayout);
    console.log(
      `${label.padEnd(26)} ${ms(median(calls))} ${ms(Math.max(...calls))}` +
        `               ${ms(median(full))} ${ms(Math.max(...full))} ${String(pairs.length).padStart(4)}  ${note}`,
    );
  }
} finally {
  await browser.close();
}
