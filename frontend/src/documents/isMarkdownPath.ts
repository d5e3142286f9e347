import { MARKDOWN_SUFFIXES } from './markdownSuffixes';

/** The page's copy of the native test: the lower-cased path ends in one of the suffixes. */
export function isMarkdownPath(path: string): boolean {
  const lowerCased = path.toLowerCase();
  return MARKDOWN_SUFFIXES.some((suffix) => lowerCased.endsWith(suffix));
}
