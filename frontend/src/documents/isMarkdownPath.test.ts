import { expect, it } from 'vitest';
import { isMarkdownPath } from './isMarkdownPath';

it.each([
  ['/d/a.md', true],
  ['C:\\Notes\\UP.MD', true],
  ['/d/a.mdx', true],
  ['/d/a.Markdown', true],
  ['.md', true],
  ['/d/a.md.txt', false],
  ['/d/a.mkd', false],
  ['/d/amd', false],
  ['', false],
])('%j is a Markdown path: %s', (path, expected) => {
  expect(isMarkdownPath(path)).toBe(expected);
});
