import { describe, expect, it } from 'vitest';
import commonmark from 'commonmark-spec';
import { fromHtml } from 'hast-util-from-html';
import { toHtml } from 'hast-util-to-html';
import { BlockCache } from './blockCache';
import { splitBlocks } from './blockSplitter';
import { PoolRunner } from './blockRunner';
import { DocumentRenderer, type RenderedDocument } from './documentRenderer';
import { renderMarkdown, type RenderedDocument as WholeText } from './renderMarkdown';
import {
  benchmarkDocuments,
  combinedExamples,
  repositoryDocuments,
  seededRandom,
  specExamples,
  stressDocuments,
  type CorpusDocument,
} from './markdownCorpus';

const wholeTextRuns = new Map<string, WholeText>();

async function wholeText(text: string): Promise<WholeText> {
  let run = wholeTextRuns.get(text);
  if (run === undefined) {
    run = await renderMarkdown(text);
    wholeTextRuns.set(text, run);
  }
  return run;
}

// The whole-text run of the larger documents takes seconds on a busy machine.
const SLOW = 60_000;

// Cutting at every possible cut makes the most cuts, so the most chances to differ.
const EVERY_CUT = { min: 0, max: 0 };

/** The document with one line changed, dropped or doubled. */
function edited(text: string, random: () => number): string {
  const lines = text.split('\n');
  const at = Math.floor(random() * lines.length);
  const kind = Math.floor(random() * 3);
  if (kind === 0) lines[at] += ' edited';
  else if (kind === 1) lines.splice(at, 1);
  else lines.splice(at, 0, lines[at]);
  return lines.join('\n');
}

async function expectSameAsWholeText(renderer: DocumentRenderer, text: string, key: string) {
  const expected = await wholeText(text);
  const actual = await renderer.render(text, { documentKey: key });
  expect(renderer.stats.wholeText).toBe(false);
  // Compared as text first, so that a difference shows where it is.
  expect(actual.html).toBe(expected.html);
  expect(actual.headings).toEqual(expected.headings);
  expectWholeFragments(actual);
}

/**
 * The parts are the HTML cut between top-level nodes: joined they are the HTML, and each one
 * parsed on its own gives the nodes it gives within the whole (the view inserts them so).
 */
function expectWholeFragments({ html, parts }: RenderedDocument) {
  expect(parts.join('')).toBe(html);
  const parsed = (fragment: string) => toHtml(fromHtml(fragment, { fragment: true }));
  expect(parts.map(parsed).join('')).toBe(parsed(html));
}

const examples = specExamples();
const corpora: [string, CorpusDocument[]][] = [
  ['the CommonMark and GFM examples', combinedExamples(examples, 1, 30)],
  [
    'the CommonMark and GFM examples without raw HTML',
    combinedExamples(
      examples.filter((example) => !example.includes('<')),
      2,
      40,
    ),
  ],
  ['the repository Markdown', repositoryDocuments()],
  ['the benchmark documents', benchmarkDocuments()],
  ['documents made for what is document-wide', stressDocuments(3)],
];

describe.each(corpora)('%s: block by block, the same as the whole text', (_, documents) => {
  it.each(documents.map((document) => [document.name, document.text]))(
    '%s',
    async (name, text) => {
      const renderer = new DocumentRenderer(new PoolRunner(), new BlockCache(), EVERY_CUT);
      await expectSameAsWholeText(renderer, text, name);
      // Again from the cache, after an edit of one line, and after undoing it.
      const random = seededRandom(text.length);
      const changed = edited(text, random);
      await expectSameAsWholeText(renderer, changed, name);
      await expectSameAsWholeText(renderer, text, name);
    },
    SLOW,
  );
});

describe('after an edit', () => {
  // The blocks before an edit come out as they were, and the document pass goes on from the
  // first block that changed: whatever the blocks after it number and name must come out as a
  // fresh run gives them. The filler keeps the edits in the document's second half.
  const filler = Array.from({ length: 12 }, (_, n) => `Filler paragraph ${n}.\n`).join('\n');
  const document = [
    filler,
    '# Same',
    'One[^a].',
    '## Same',
    'Two[^b], [^c] and [^a].',
    '## Same',
    'Three[^c], with a [link][ref].',
    '[ref]: https://example.com/a',
    '[^a]: Note A with [^c].',
    '[^b]: Note B.',
    '[^c]: Note C, with a heading of its own:\n\n    ## Same',
    '',
  ].join('\n\n');
  it.each([
    [
      'a reference that numbered a note taken out',
      (text: string) => text.replace('One[^a]', 'One'),
    ],
    [
      'the first references of two notes swapped',
      (text: string) => text.replace('Two[^b], [^c]', 'Two[^c], [^b]'),
    ],
    [
      'a note referenced first in a later block',
      (text: string) => text.replace('Two[^b], ', 'Two '),
    ],
    [
      'a heading that took a suffix renamed',
      (text: string) => text.replace('## Same\n\nTwo', '## Other\n\nTwo'),
    ],
    ['a heading put in', (text: string) => text.replace('Three[^c]', '# Same\n\nThree[^c]')],
    [
      'a heading put in before a note that holds one',
      (text: string) => text.replace('[^b]: Note B.', '## Same\n\n[^b]: Note B.'),
    ],
    ['a note repeated', (text: string) => text.replace('Three[^c]', 'Three[^c] and [^c]')],
    ['the footnotes taken out', (text: string) => text.replace(/\[\^[abc]\]/g, '')],
    ['the text of a note changed', (text: string) => text.replace('Note B.', 'Note B, longer.')],
    [
      'a note defined in another block',
      (text: string) =>
        text.replace('[^b]: Note B.\n\n', '').replace('Three[^c]', '[^b]: Note B.\n\nThree[^c]'),
    ],
    [
      'the target of a link definition changed',
      (text: string) => text.replace('example.com/a', 'example.com/b'),
    ],
    [
      'a link defined in another block',
      (text: string) =>
        text
          .replace('[ref]: https://example.com/a\n\n', '')
          .replace('## Same\n\nThree', '[ref]: https://example.com/c\n\n## Same\n\nThree'),
    ],
  ])('%s', async (_, edit) => {
    const renderer = new DocumentRenderer(new PoolRunner(), new BlockCache(), EVERY_CUT);
    await expectSameAsWholeText(renderer, document, 'notes');
    const changed = edit(document);
    expect(changed).not.toBe(document);
    await expectSameAsWholeText(renderer, changed, 'notes');
    await expectSameAsWholeText(renderer, document, 'notes');
  });
});

describe('the test corpus', () => {
  it('makes many blocks, so the comparison means something', () => {
    const documents = corpora.flatMap(([, documents]) => documents);
    const blocks = documents.map(({ text }) => splitBlocks(text, EVERY_CUT).length);
    const split = blocks.filter((count) => count > 5).length;
    expect(split).toBeGreaterThan(documents.length / 2);
  });

  it(
    'holds the CommonMark reference text itself with the usual block sizes',
    async () => {
      const renderer = new DocumentRenderer();
      await expectSameAsWholeText(renderer, commonmark.text, 'reference text');
      expect(renderer.stats.blocks).toBeGreaterThan(20);
    },
    SLOW,
  );
});
