import type { Element, Nodes, Root } from 'hast';
import { raw } from 'hast-util-raw';
import { sanitize } from 'hast-util-sanitize';
import { allowListSchema } from './allowListSchema';
import { isAllowedUrl, type UrlAttribute } from './urlPolicy';

const URL_ATTRIBUTES: UrlAttribute[] = ['href', 'src', 'cite'];

// The two walks below are plain loops: they run over every node of large documents, and the
// general visitor's per-node bookkeeping (ancestor lists, closures) costs several times more.

export function hasRawPieces(node: Nodes): boolean {
  if (node.type === 'raw') return true;
  if (!('children' in node)) return false;
  for (const child of node.children) if (hasRawPieces(child)) return true;
  return false;
}

function dropUnsafeUrls(node: Nodes): void {
  if (node.type === 'element') dropUnsafeUrlsOf(node);
  if (!('children' in node)) return;
  for (const child of node.children) dropUnsafeUrls(child);
}

function dropUnsafeUrlsOf(node: Element): void {
  for (const attribute of URL_ATTRIBUTES) {
    const value = node.properties[attribute];
    if (value === undefined || value === null) continue;
    if (!isAllowedUrl(attribute, String(value))) delete node.properties[attribute];
  }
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
