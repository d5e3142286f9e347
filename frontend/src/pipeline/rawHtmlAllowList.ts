import type { Element, Root } from 'hast';
import { raw } from 'hast-util-raw';
import { sanitize } from 'hast-util-sanitize';
import { visit } from 'unist-util-visit';
import { allowListSchema } from './allowListSchema';
import { isAllowedUrl, type UrlAttribute } from './urlPolicy';

const URL_ATTRIBUTES: UrlAttribute[] = ['href', 'src', 'cite'];

function hasRawPieces(tree: Root): boolean {
  let found = false;
  visit(tree, 'raw', () => {
    found = true;
    return false;
  });
  return found;
}

function dropUnsafeUrls(tree: Root): void {
  visit(tree, 'element', (node: Element) => {
    for (const attribute of URL_ATTRIBUTES) {
      const value = node.properties[attribute];
      if (value === undefined || value === null) continue;
      if (!isAllowedUrl(attribute, String(value))) delete node.properties[attribute];
    }
  });
}

/**
 * Reduces the document's markup to the allow-list. Raw pieces are first parsed together with
 * the tree around them, as a browser would, so that an opening tag in one piece and its closing
 * tag in another make one element around the Markdown between them.
 */
export function rawHtmlAllowList() {
  return (tree: Root): Root => {
    const parsed = hasRawPieces(tree) ? (raw(tree) as Root) : tree;
    const clean = sanitize(parsed, allowListSchema) as Root;
    dropUnsafeUrls(clean);
    return clean;
  };
}
