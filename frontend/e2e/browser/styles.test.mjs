// The built style sheet: cascade layers in their order, the page's own rules after them, and
// utilities for the page's class lists only.
import { it } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { DIST } from '../support/browser.mjs';

const SOURCE = fileURLToPath(new URL('../../src/', import.meta.url));

async function styleSheet() {
  const html = await readFile(join(DIST, 'index.html'), 'utf8');
  const href = /<link rel="stylesheet"[^>]*href="([^"]+)"/.exec(html)[1];
  return readFile(join(DIST, href), 'utf8');
}

/** The top-level statements of a style sheet: at-rule preludes and rule selectors with bodies. */
function topLevel(css) {
  const statements = [];
  let depth = 0;
  let start = 0;
  let prelude = '';
  for (let i = 0; i < css.length; i++) {
    const c = css[i];
    if (c === '/' && css[i + 1] === '*') {
      i = css.indexOf('*/', i + 2) + 1;
      if (depth === 0) start = i + 1;
    } else if (c === '{') {
      if (depth === 0) {
        prelude = css.slice(start, i).trim();
        start = i + 1;
      }
      depth++;
    } else if (c === '}') {
      depth--;
      if (depth === 0) {
        statements.push({ prelude, body: css.slice(start, i) });
        start = i + 1;
      }
    } else if (c === ';' && depth === 0) {
      statements.push({ prelude: css.slice(start, i).trim(), body: null });
      start = i + 1;
    }
  }
  return statements;
}

it('orders the layers and puts the page rules after them, outside every layer', async () => {
  const statements = topLevel(await styleSheet());
  const kinds = statements.map(({ prelude }) =>
    prelude.startsWith('@layer') ? prelude : prelude.startsWith('@property') ? '@property' : 'own',
  );
  const firstOwn = kinds.indexOf('own');
  assert.deepEqual(kinds.slice(0, firstOwn), [
    '@layer properties',
    '@layer theme',
    '@layer base',
    '@layer components',
    '@layer utilities',
  ]);
  const rest = kinds.slice(firstOwn);
  const firstProperty = rest.indexOf('@property');
  assert.ok(rest.slice(0, firstProperty).every((kind) => kind === 'own'));
  assert.ok(rest.slice(firstProperty).every((kind) => kind === '@property'));
  const own = statements.slice(firstOwn).map(({ prelude }) => prelude);
  assert.deepEqual(own.slice(0, 2), [':root,[data-theme=light]', '@media screen']);
  assert.ok(own.includes('.markdown-body'));
  assert.ok(own.includes('@media print'));
});

it('holds the reset, then the highlighter theme, then the math styles in the base layer', async () => {
  const base = topLevel(await styleSheet()).find(({ prelude }) => prelude === '@layer base').body;
  const reset = base.indexOf('box-sizing:border-box');
  const highlighter = base.indexOf('.hljs{');
  const math = base.indexOf('.katex{');
  assert.ok(
    reset !== -1 && reset < highlighter && highlighter < math,
    [reset, highlighter, math].join(),
  );
  const mainFace =
    /@font-face\{[^}]*font-family:KaTeX_Main;[^}]*src:url\(\/assets\/KaTeX_Main-Regular-[\w-]+\.woff2\)/;
  assert.ok(mainFace.test(base), 'the math fonts are named under /assets/');
});

async function sourceFiles(folder) {
  const entries = await readdir(folder, { withFileTypes: true, recursive: true });
  return entries
    .filter((entry) => entry.isFile() && /\.tsx$/.test(entry.name) && !/\.test\./.test(entry.name))
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name));
}

it('emits utilities only for the classes that the page names', async () => {
  const words = new Set();
  for (const file of await sourceFiles(SOURCE)) {
    const text = await readFile(file, 'utf8');
    // Quoted strings, also those inside the expressions of template literals, and the
    // templates' own text.
    const literals = [
      ...[...text.matchAll(/'([^'\n]*)'|"([^"\n]*)"/g)].map((m) => m[1] ?? m[2]),
      ...[...text.matchAll(/`([^`]*)`/g)].map((m) => m[1].replace(/\$\{[^}]*\}/g, ' ')),
    ];
    for (const literal of literals) for (const word of literal.split(/\s+/)) words.add(word);
  }
  const utilities = topLevel(await styleSheet()).find(
    ({ prelude }) => prelude === '@layer utilities',
  ).body;
  // Selectors only: drop every declaration block, innermost first.
  let selectors = utilities;
  while (/\{[^{}]*\}/.test(selectors)) selectors = selectors.replace(/\{[^{}]*\}/g, ' ');
  const classes = new Set(
    [...selectors.matchAll(/\.((?:\\.|[\w-])+)/g)].map((m) => m[1].replace(/\\(.)/g, '$1')),
  );
  const unused = [...classes].filter((name) => !words.has(name));
  assert.deepEqual(unused, []);
});
