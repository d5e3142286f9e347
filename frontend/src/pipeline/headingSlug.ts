/** The id a heading's text turns into (before de-duplication). */
export function makeHeadingSlug(text: string): string {
  return text
    .toLowerCase()
    .replace(/[\s]+/g, '-')
    .replace(/[^\p{L}\p{N}_-]+/gu, '');
}
