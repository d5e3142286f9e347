import type { Heading as MdastHeading, Nodes, Root } from 'mdast';
import { visit } from 'unist-util-visit';
import type { VFile } from 'vfile';
import type { Heading } from './heading';
import { makeHeadingSlug } from './headingSlug';

declare module 'vfile' {
  interface DataMap {
    /** The document's heading list, in document order, left by the heading step. */
    headings: Heading[];
  }
}

export function headingText(node: MdastHeading): string {
  let text = '';
  visit(node, (child) => {
    if (child.type === 'text' || child.type === 'inlineCode') text += child.value;
  });
  return text;
}

/**
 * The ids given so far. For each slug it also keeps the last suffix taken for it, so that a
 * document with many equal headings does not try "-1", "-2", … again for every one of them:
 * every suffix below the kept one was already taken, and ids are never given back.
 */
export class GivenIds {
  private readonly given = new Set<string>();
  private readonly lastSuffix = new Map<string, number>();

  unique(slug: string): string {
    if (!this.given.has(slug)) return this.take(slug);
    for (let suffix = this.lastSuffix.get(slug) ?? 1; ; suffix++) {
      const candidate = `${slug}-${suffix}`;
      if (!this.given.has(candidate)) {
        this.lastSuffix.set(slug, suffix);
        return this.take(candidate);
      }
    }
  }

  private take(slug: string): string {
    this.given.add(slug);
    return slug;
  }
}

// Headings stand only in flow content; paragraphs, tables and headings hold none, so the walk
// need not enter the (large) phrasing content below them.
const NO_HEADINGS_BELOW = new Set<string>([
  'paragraph',
  'table',
  'heading',
  'html',
  'code',
  'math',
]);

export function eachHeading(node: Nodes, onHeading: (heading: MdastHeading) => void): void {
  if (node.type === 'heading') onHeading(node);
  if (NO_HEADINGS_BELOW.has(node.type) || !('children' in node)) return;
  for (const child of node.children) eachHeading(child, onHeading);
}

/** Gives every heading a unique id and leaves the document's heading list on the file. */
export function headingIdPlugin() {
  return (tree: Root, file: VFile) => {
    const headings: Heading[] = [];
    const given = new GivenIds();
    eachHeading(tree, (node) => {
      // The fallback id uses the heading's 0-based index in the document.
      const text = headingText(node);
      const slug = given.unique(makeHeadingSlug(text) || `heading-${headings.length}`);
      node.data ??= {};
      node.data.hProperties ??= {};
      node.data.hProperties.id = slug;
      headings.push({ level: node.depth, text, id: slug });
    });
    file.data.headings = headings;
  };
}
