/** The page's copy of the native test: the path ends in .md, .mdx or .markdown, any case. */
export function isMarkdownPath(path: string): boolean {
  return /\.(md|mdx|markdown)$/.test(path.toLowerCase());
}
