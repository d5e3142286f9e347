import { readFileSync } from 'node:fs';
import { expect, it } from 'vitest';
import { MARKDOWN_SUFFIXES } from './markdownSuffixes';

const NATIVE_HEADER = new URL('../../../src/commands/markdown_suffixes.h', import.meta.url);

/** The quoted strings of the native list's initialiser, in their order. */
function nativeSuffixes(header: string): string[] {
  const list = /kMarkdownSuffixes\s*=?\s*\{([^}]*)\}/.exec(header);
  if (list === null) throw new Error('kMarkdownSuffixes not found in the native header');
  return [...list[1].matchAll(/"([^"]*)"/g)].map((match) => match[1]);
}

it('the page knows the same Markdown suffixes as the native side, in the same order', () => {
  expect(nativeSuffixes(readFileSync(NATIVE_HEADER, 'utf8'))).toEqual([...MARKDOWN_SUFFIXES]);
});
