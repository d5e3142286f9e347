// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import {
  HOLDER_NODES,
  PART_HOLDER,
  SLICE_CHARACTERS,
  PartedContent,
  type Slices,
  type InsertionHooks,
} from './partedContent';

// Slices that run when the test says so; time stands still, so the budget is the text's size.
let queued: (() => void)[] = [];
const slices: Slices = {
  request: (callback) => queued.push(callback),
  cancel: (handle) => {
    queued[handle - 1] = () => {};
  },
  now: () => 0,
};
function runSlices(): number {
  let count = 0;
  for (let at = 0; at < queued.length; at++, count++) queued[at]();
  queued = [];
  return count;
}

let root: HTMLDivElement;
let content: PartedContent;
let calls: string[];
const hooks: InsertionHooks = {
  prepare: (fragment) => calls.push(`prepare ${fragment.childNodes.length}`),
  inserted: (done) => calls.push(done ? 'done' : 'inserted'),
};

/** The parts of a document of `count` paragraphs, each with the line break before it. */
const paragraphs = (texts: string[]) =>
  texts.map((text, index) => `${index === 0 ? '' : '\n'}<p>${text}</p>`);

/** The HTML of the parts in the container, each of which stands in a holder of its own. */
function shownHTML(): string {
  const holders = [...root.childNodes];
  expect(
    holders.every((node) => node instanceof HTMLElement && node.className === PART_HOLDER),
  ).toBe(true);
  return holders.map((holder) => (holder as HTMLElement).innerHTML).join('');
}

function show(parts: string[]) {
  const shown = content.show(parts, hooks);
  runSlices();
  expect(shownHTML()).toBe(parts.join(''));
  return shown;
}

const paragraphNodes = () => [...root.querySelectorAll('p')];

beforeEach(() => {
  queued = [];
  calls = [];
  root = document.createElement('div');
  document.body.replaceChildren(root);
  content = new PartedContent(root, slices);
});

describe('PartedContent', () => {
  it('puts the first slice in at once and the rest a bounded amount per task', () => {
    const big = 'x'.repeat(SLICE_CHARACTERS / 4);
    const parts = paragraphs(Array.from({ length: 10 }, (_, n) => `${n}${big}`));
    content.show(parts, hooks);
    // The first screen is in before the page paints.
    expect(root.querySelectorAll('p').length).toBe(3);
    expect(calls.slice(-1)).toEqual(['inserted']);
    expect(runSlices()).toBeGreaterThanOrEqual(3);
    expect(shownHTML()).toBe(parts.join(''));
    expect(calls.filter((call) => call === 'done')).toHaveLength(1);
    expect(calls.at(-1)).toBe('done');
  });

  it('puts each later batch in by a task of its own, not after a slice of parsing', () => {
    const big = 'x'.repeat(SLICE_CHARACTERS / 4);
    const parts = paragraphs(Array.from({ length: 40 }, (_, n) => `${n}${big}`));
    content.show(parts, hooks);
    const tasks: string[][] = [];
    while (queued.length > 0) {
      calls = [];
      queued.shift()!();
      tasks.push(calls);
    }
    const inserts = (task: string[]) => task.includes('inserted') || task.includes('done');
    const parses = (task: string[]) => task.some((call) => call.startsWith('prepare'));
    expect(tasks.filter(inserts).length).toBeGreaterThan(1);
    expect(tasks.filter((task) => inserts(task) && parses(task))).toEqual([]);
    expect(shownHTML()).toBe(parts.join(''));
    expect(tasks.at(-1)).toEqual(['done']);
  });

  it('puts a part larger than a slice in whole', () => {
    show([`<p>${'y'.repeat(SLICE_CHARACTERS * 2)}</p>`, '\n<p>z</p>']);
  });

  it.each([
    ['one changed in the middle', ['a', 'b', 'c', 'd'], ['a', 'B', 'c', 'd'], ['a', 'c', 'd']],
    ['one added at the end', ['a', 'b'], ['a', 'b', 'c'], ['a', 'b']],
    ['one dropped from the middle', ['a', 'b', 'c'], ['a', 'c'], ['a', 'c']],
    ['the first changed', ['a', 'b', 'c'], ['A', 'b', 'c'], ['b', 'c']],
    ['all new', ['a', 'b'], ['x', 'y', 'z'], []],
    ['all gone', ['a', 'b'], [], []],
  ])('replaces only what differs: %s', (_, before, after, keptTexts) => {
    show(paragraphs(before));
    const old = new Map(paragraphNodes().map((node) => [node.textContent, node]));
    calls = [];
    expect(show(paragraphs(after))).toBe(true);
    const kept = paragraphNodes().filter((node) => old.get(node.textContent!) === node);
    expect(kept.map((node) => node.textContent)).toEqual(keptTexts);
    expect(calls.at(-1)).toBe('done');
  });

  // Parts of several blocks each, as the pipeline gives them; the heading part stays.
  const block = (texts: string[]) => texts.map((text) => `<p>${text}</p>`).join('\n');
  // Its paragraphs and the line breaks between them.
  const nodesOf = (part: string) => part.split('<p>').length - 1 + part.split('\n').length - 1;
  it.each([
    ['a line changed', [block(['a', 'b', 'c'])], [block(['a', 'B', 'c'])], ['a', 'c']],
    ['a line added', [block(['a', 'b'])], [block(['a', 'b', 'n'])], ['a', 'b']],
    ['a line dropped', [block(['a', 'b', 'c'])], [block(['a', 'c'])], ['a', 'c']],
    // The first of the new parts takes the part's holder; the other one is new.
    ['the cut moved', [block(['a', 'b', 'c'])], [block(['a']), `\n${block(['B', 'c'])}`], ['a']],
    ['two parts became one', [block(['a']), `\n${block(['b'])}`], [block(['a', 'B'])], ['a']],
    ['every line changed', [block(['a', 'b'])], [block(['x', 'y'])], []],
  ])('keeps the unchanged blocks of a changed part in place: %s', (_, before, after, keptTexts) => {
    const heading = '\n<h2>h</h2>';
    show([...before, heading]);
    const old = new Map(paragraphNodes().map((node) => [node.textContent, node]));
    const headingNode = root.querySelector('h2');
    calls = [];
    show([...after, heading]);
    const kept = paragraphNodes().filter((node) => old.get(node.textContent!) === node);
    expect(kept.map((node) => node.textContent)).toEqual(keptTexts);
    expect(root.querySelector('h2')).toBe(headingNode);
    // Every new part is prepared whole, kept copies and all.
    expect(calls).toEqual([...after.map((part) => `prepare ${nodesOf(part)}`), 'done']);
    // What is known of the parts still finds each of them: change the first and the last.
    show([after[0].replace('<p>', '<p>first '), ...after.slice(1), heading]);
    show([after[0].replace('<p>', '<p>first '), ...after.slice(1), '\n<h2>H</h2>']);
  });

  it('tells which holder stands for each part: a changed part in place keeps its own', () => {
    const placed: [Element, string][] = [];
    const noting: InsertionHooks = {
      ...hooks,
      placed: (holder, html) => placed.push([holder, html]),
    };
    const before = paragraphs(['a', 'b', 'c']);
    content.show(before, noting);
    const holders = [...root.children];
    expect(placed).toEqual(holders.map((holder, index) => [holder, before[index]]));
    placed.length = 0;
    const after = paragraphs(['a', 'B', 'c']);
    content.show(after, noting);
    expect(placed).toEqual([[holders[1], after[1]]]);
    expect([...root.children]).toEqual(holders);
  });

  it('puts a part of more nodes than a holder takes into several, and changes it whole', () => {
    const texts = Array.from({ length: HOLDER_NODES + 10 }, (_, n) => `line ${n}`);
    // A document processed whole: one part, its paragraphs joined by line breaks.
    const whole = (lines: string[]) => [lines.map((text) => `<p>${text}</p>`).join('\n')];
    show([...whole(texts), '\n<h2>h</h2>']);
    const sizes = [...root.children].map((holder) => holder.childNodes.length);
    expect(sizes).toEqual([HOLDER_NODES, HOLDER_NODES, 19, 2]);
    const edited = texts.map((text, n) => (n === 150 ? 'changed' : text));
    show([...whole(edited), '\n<h2>h</h2>']);
    expect(root.children).toHaveLength(4);
  });

  it('replaces a block that the page changed since it went in, though its part says the same', () => {
    show([block(['a', 'b', 'c']), '\n<h2>h</h2>']);
    const marked = paragraphNodes()[2];
    marked.innerHTML = '<mark>c</mark>';
    show([block(['a', 'B', 'c']), '\n<h2>h</h2>']);
    expect(paragraphNodes()[2]).not.toBe(marked);
  });

  it('does nothing, and tells nobody, for the parts already shown', () => {
    show(paragraphs(['a', 'b']));
    calls = [];
    expect(show(paragraphs(['a', 'b']))).toBe(false);
    expect(calls).toEqual([]);
  });

  it('takes a new result in the middle of an insertion from what is in place', () => {
    const big = 'x'.repeat(SLICE_CHARACTERS / 2);
    const first = paragraphs(['a', big, 'b', big, 'c', big]);
    content.show(first, hooks);
    expect(queued).toHaveLength(1);
    show(paragraphs(['a', big, 'B', big, 'c', big]));
  });

  it.each([
    ['stays', ['<pre>graph</pre>', '\n<p>b</p>'], '<figure></figure>\n<p>b</p>'],
    ['changes', ['<pre>other</pre>', '\n<p>a</p>'], '<pre>other</pre>\n<p>a</p>'],
    ['goes with the rest', ['<pre>other</pre>', '\n<p>c</p>'], '<pre>other</pre>\n<p>c</p>'],
  ])('keeps a drawing in place of its block while the part stays: it %s', (_, next, html) => {
    show(['<pre>graph</pre>', '\n<p>a</p>']);
    root.querySelector('pre')!.replaceWith(document.createElement('figure'));
    content.show(next, hooks);
    runSlices();
    expect(shownHTML()).toBe(html);
  });

  it.each([
    ['took a node out', () => root.firstChild!.remove()],
    ['put one in', () => root.append(document.createElement('hr'))],
    ['emptied it', () => root.replaceChildren()],
  ])('starts over when something else %s at the top level', (_, change) => {
    show(paragraphs(['a', 'b', 'c']));
    change();
    show(paragraphs(['a', 'b', 'C']));
  });

  it('prepares each part before it is in the document', () => {
    const seen: boolean[] = [];
    content.show(['<p><img src="a.png"></p>', '\n<p>b</p>'], {
      prepare: (fragment) => seen.push(fragment.querySelector('img')?.isConnected ?? false),
      inserted: () => {},
    });
    expect(seen).toEqual([false, false]);
  });
});
