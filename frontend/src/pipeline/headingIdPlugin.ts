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
 * every suffix below the kept one was already taken. Ids are given back only by `rewind`, which
 * goes back to an earlier `mark` (the document pass resumed after an edit).
 */
export class GivenIds {
  private readonly given = new Set<string>();
  private readonly lastSuffix = new Map<string, number>();
  private readonly taken: string[] = [];
  // Each change of a slug's last suffix: the slug, and the suffix it had before.
  private readonly suffixes: [string, number | undefined][] = [];

  unique(slug: string): string {
    if (!this.given.has(slug)) return this.take(slug);
    const last = this.lastSuffix.get(slug);
    for (let suffix = last ?? 1; ; suffix++) {
      const candidate = `${slug}-${suffix}`;
      if (!this.given.has(candidate)) {
        if (suffix !== last) {
          this.suffixes.push([slug, last]);
          this.lastSuffix.set(slug, suffix);
        }
        return this.take(candidate);
      }
    }
  }

  /** Where `rewind` comes back to. */
  mark(): GivenMark {
    return { taken: this.taken.length, suffixes: this.suffixes.length };
  }

  /** Gives back every id given since `mark`. */
  rewind(mark: GivenMark): void {
    while (this.taken.length > mark.taken) this.given.delete(this.taken.pop()!);
    while (this.suffixes.length > mark.suffixes) {
      const [slug, before] = this.suffixes.pop()!;
      if (before === undefined) this.lastSuffix.delete(slug);
      else this.lastSuffix.set(slug, before);
    }
  }

  private take(id: string): string {
    this.given.add(id);
    this.taken.push(id);
    return id;
  }
}

export interface GivenMark {
  taken: number;
  suffixes: number;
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
