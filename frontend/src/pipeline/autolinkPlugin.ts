// Runs the GFM literal autolinks (www.…, https://…, addresses) only on the texts that can hold
// one. The library's step, run after every parse, goes over the whole syntax tree four times
// (once per kind of autolink) with the general visitor, whose cost per node made it about a
// sixth of the parse; yet it only ever changes a text node, from that node's own text alone.
// So each text that holds "http://", "https://", "www." or "@" outside links goes through the
// library's own step, alone in a root of its own, and what it makes takes the text's place.
import type { Paragraph, Parent, Root } from 'mdast';
import type { Processor } from 'unified';

// Every kind of autolink the library finds starts with one of these (in any case).
const CANDIDATE = /https?:\/\/|www\.|@/i;

type Transform = (tree: Root) => Root | undefined | void;

interface MdastExtension {
  enter?: Record<string, unknown>;
  transforms?: Transform[];
}

function onCandidates(library: Transform): Transform {
  function walk(node: Parent) {
    const children = node.children;
    for (let index = 0; index < children.length; index++) {
      const child = children[index];
      if (child.type === 'text') {
        if (!CANDIDATE.test(child.value)) continue;
        const holder: Paragraph = { type: 'paragraph', children: [child] };
        library({ type: 'root', children: [holder] });
        children.splice(index, 1, ...holder.children);
        index += holder.children.length - 1;
      } else if ('children' in child && child.type !== 'link' && child.type !== 'linkReference') {
        walk(child);
      }
    }
  }
  return (tree) => {
    walk(tree);
  };
}

/** Used after remark-gfm: swaps its autolink step for the same step on the candidates only. */
export function autolinkCandidates(this: Processor) {
  const extensions = (this.data('fromMarkdownExtensions') ?? []) as unknown[];
  // The library's extension is known by the tokens it reads (names that survive minifying).
  const each = (extension: unknown): void => {
    if (Array.isArray(extension)) return extension.forEach(each);
    const candidate = extension as MdastExtension;
    if (
      candidate.enter !== undefined &&
      'literalAutolink' in candidate.enter &&
      candidate.transforms?.length === 1
    ) {
      candidate.transforms = [onCandidates(candidate.transforms[0])];
    }
  };
  extensions.forEach(each);
}
