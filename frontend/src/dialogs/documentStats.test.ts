import { describe, expect, it } from 'vitest';
import { computeDocumentStats, type DocumentStats } from './documentStats';

type Case = [name: string, text: string, expected: Partial<DocumentStats>];

const cases: Case[] = [
  [
    'three lines, each ended by a line feed',
    '# Title\n\nSome text.\n',
    { words: 3, chineseChars: 0, englishWords: 3, chars: 15, lines: 4, tokenEstimate: 4 },
  ],
  [
    'Latin and Chinese',
    'Hello 世界\n',
    { words: 3, chineseChars: 2, englishWords: 1, chars: 7, lines: 2, tokenEstimate: 4 },
  ],
  [
    'accents, points and hyphens end a word',
    'café naïve 3.14 e-mail',
    { englishWords: 7, words: 7, chars: 19, lines: 1, tokenEstimate: 9 },
  ],
  ['one Chinese character: 1.5 goes up', '中', { chineseChars: 1, words: 1, tokenEstimate: 2 }],
  ['three Chinese characters: 4.5 goes up, not to even', '中文字', { tokenEstimate: 5 }],
  ['three words and one Chinese character: 5.5', 'abc def ghi 中', { tokenEstimate: 6 }],
  ['one emoji is two code units', '😀', { chars: 2, words: 0, chineseChars: 0, tokenEstimate: 0 }],
  ['a character outside the BMP is never Chinese', '𠀀', { chars: 2, chineseChars: 0 }],
  [
    'the two ranges and their neighbours',
    '\u33ff\u3400\u4dbf\u4dc0\u4dff\u4e00\u9fff\ua000',
    { chineseChars: 4, chars: 8 },
  ],
  [
    'white space only, every kind of it',
    ' \t\n\r\v\f\u00a0\u2003\u3000\u2028\u2029\ufeff\n',
    { chars: 0, words: 0, chineseChars: 0, englishWords: 0, lines: 3, tokenEstimate: 0 },
  ],
  ['a zero-width space is no white space', '\u200b', { chars: 1 }],
];

describe('computeDocumentStats', () => {
  it.each(cases)('%s', (_name, text, expected) => {
    expect(computeDocumentStats(text)).toMatchObject(expected);
  });

  it('answers null for an empty text', () => {
    expect(computeDocumentStats('')).toBeNull();
  });

  it('counts lines ended by CR LF as lines ended by LF', () => {
    const text = 'one\ntwo 二\n\nthree\n';
    expect(computeDocumentStats(text.replaceAll('\n', '\r\n'))).toEqual(computeDocumentStats(text));
  });

  it('returns the six counts in order', () => {
    expect(Object.keys(computeDocumentStats('x')!)).toEqual([
      'chars',
      'words',
      'chineseChars',
      'englishWords',
      'lines',
      'tokenEstimate',
    ]);
  });
});
