/** Counts shown in the About box for the open document. */
export interface DocumentStats {
  chars: number;
  words: number;
  chineseChars: number;
  englishWords: number;
  lines: number;
  tokenEstimate: number;
}

// No `u` flag on purpose: every expression counts UTF-16 code units, so a character outside
// the Basic Multilingual Plane is two characters and never a Chinese one.
const WHITE_SPACE = /\s/g;
const CHINESE_CHARACTER = /[\u4e00-\u9fff\u3400-\u4dbf]/g;
const ENGLISH_WORD = /[a-zA-Z0-9]+/g;

const countOf = (text: string, pattern: RegExp) => text.match(pattern)?.length ?? 0;

/** The statistics of a document's text; null for an empty text. */
export function computeDocumentStats(text: string): DocumentStats | null {
  if (text === '') return null;
  const chineseChars = countOf(text, CHINESE_CHARACTER);
  const englishWords = countOf(text, ENGLISH_WORD);
  return {
    chars: text.replace(WHITE_SPACE, '').length,
    words: chineseChars + englishWords,
    chineseChars,
    englishWords,
    lines: text.split('\n').length,
    // Both terms are exact where their sum ends in .5 (words a multiple of 3, an odd count of
    // Chinese characters), so Math.round takes that half up.
    tokenEstimate: Math.round(englishWords / 0.75 + chineseChars * 1.5),
  };
}
