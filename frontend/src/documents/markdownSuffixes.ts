// The page's copy of the native list in src/commands/markdown_suffixes.h; a test compares them.
export const MARKDOWN_SUFFIXES = ['.md', '.mdx', '.markdown'] as const;
