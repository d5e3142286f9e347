import { describe, expect, it } from 'vitest';
import { BLOCK_SIZES, blockStarts, blockStartsAfterEdit, type BlockSizes } from './blockSplitter';
import {
  benchmarkDocuments,
  combinedExamples,
  seededRandom,
  specExamples,
  stressDocuments,
} from './markdownCorpus';
import { textEdit } from './pipelineProtocol';

const EVERY_CUT: BlockSizes = { min: 0, max: 0 };

/** `text` with `removed` characters at `at` replaced by `inserted`. */
const splice = (text: string, at: number, removed: number, inserted: string) =>
  text.slice(0, at) + inserted + text.slice(at + removed);

function expectSameStarts(before: string, after: string, sizes: BlockSizes) {
  const previous = { text: before, starts: blockStarts(before, sizes) };
  const fresh = blockStarts(after, sizes);
  expect(blockStartsAfterEdit(previous, after, sizes)).toEqual(fresh);
  // Told the ends, as a text that came as an edit is.
  expect(blockStartsAfterEdit(previous, after, sizes, textEdit(before, after))).toEqual(fresh);
}

const PARAGRAPHS = Array.from({ length: 12 }, (_, n) => `Paragraph ${n} of a few words.\n`).join(
  '\n',
);

describe('block starts after an edit', () => {
  // Each edit can move, add or take away cuts before, at and after it.
  it.each([
    ['a word changed', (text: string) => text.replace('Paragraph 5', 'Paragraph five')],
    [
      'a blank line taken out',
      (text: string) => text.replace('words.\n\nParagraph 6', 'words.\nParagraph 6'),
    ],
    ['a blank line added', (text: string) => text.replace('Paragraph 6 of', 'Paragraph 6\n\nof')],
    ['a fence opened', (text: string) => text.replace('Paragraph 3', '```\nParagraph 3')],
    [
      'a fence closed',
      (text: string) =>
        text.replace('Paragraph 3', '```\nParagraph 3').replace('Paragraph 9', '```\nParagraph 9'),
    ],
    ['a list item made', (text: string) => text.replace('Paragraph 7', '- Paragraph 7')],
    ['a line indented', (text: string) => text.replace('Paragraph 8', '    Paragraph 8')],
    ['the first line changed', (text: string) => `# Title\n\n${text}`],
    ['the last line changed', (text: string) => `${text}\nThe end.\n`],
    ['all taken out', () => ''],
    ['nothing changed', (text: string) => text],
  ])('%s', (_, edit) => {
    for (const sizes of [EVERY_CUT, { min: 40, max: 90 }]) {
      const fenced = PARAGRAPHS.replace('Paragraph 3', '```\nParagraph 3');
      for (const text of [PARAGRAPHS, fenced]) expectSameStarts(text, edit(text), sizes);
    }
  });

  it('are those of a fresh split, for random edits of every kind of document', () => {
    const random = seededRandom(7);
    const documents = [
      ...combinedExamples(specExamples(), 3, 60).slice(0, 8),
      ...stressDocuments(3),
      ...benchmarkDocuments(),
    ];
    const pieces = ['\n', '\n\n', '```\n', '$$\n', '<div>\n', '</div>\n', '- ', '    ', 'word', ''];
    for (const { text } of documents) {
      for (let round = 0; round < 12; round++) {
        const at = Math.floor(random() * (text.length + 1));
        const removed = Math.floor(random() * 3) === 0 ? Math.floor(random() * 200) : 0;
        const inserted = pieces[Math.floor(random() * pieces.length)];
        const after = splice(text, at, removed, inserted);
        expectSameStarts(text, after, EVERY_CUT);
        expectSameStarts(text, after, BLOCK_SIZES);
      }
    }
  });
});
