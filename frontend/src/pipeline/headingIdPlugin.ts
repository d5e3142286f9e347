import type { Heading as MdastHeading, Root } from 'mdast';
import { visit } from 'unist-util-visit';
import type { Heading } from '../store/types';
import { makeHeadingSlug } from './headingSlug';

/** The heading list of the latest run through the heading step, in document order. */
export const collectedHeadings: Heading[] = [];

// 0-based index of the heading being processed; the fallback id uses it.
let headingCounter = 0;

function headingText(node: MdastHeading): string {
  let text = '';
  visit(node, (child) => {
    if (child.type === 'text' || child.type === 'inlineCode') text += child.value;
  });
  return text;
}

function uniqueSlug(slug: string, given: Set<string>): string {
  if (!given.has(slug)) return slug;
  for (let suffix = 1; ; suffix++) {
    const candidate = `${slug}-${suffix}`;
    if (!given.has(candidate)) return candidate;
  }
}

/** Gives every heading a unique id and records the document's heading list. */
export function headingIdPlugin() {
  return (tree: Root) => {
    collectedHeadings.length = 0;
    headingCounter = 0;
    const given = new Set<string>();
    visit(tree, 'heading', (node: MdastHeading) => {
      const text = headingText(node);
      const slug = uniqueSlug(makeHeadingSlug(text) || `heading-${headingCounter}`, given);
      given.add(slug);
      headingCounter += 1;
      node.data ??= {};
      node.data.hProperties ??= {};
      node.data.hProperties.id = slug;
      collectedHeadings.push({ level: node.depth, text, id: slug });
    });
  };
}
