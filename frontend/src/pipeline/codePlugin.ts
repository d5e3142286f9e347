// The highlighting step: rehype-highlight, handed only the `<pre>` subtrees. The library looks
// at every element of the tree for a `<code>` in a `<pre>`; its general visitor costs more per
// node than a plain loop, and all but those subtrees are nothing to it.
import type { Element, Root } from 'hast';
import rehypeHighlight from 'rehype-highlight';
import type { VFile } from 'vfile';

export function rehypeCode(options?: Parameters<typeof rehypeHighlight>[0]) {
  const library = rehypeHighlight(options);

  // The outermost `<pre>` elements in document order, each one whole: every `<code>` the
  // library highlights is in one, and it goes through them in the same order.
  function walk(node: Root | Element, file: VFile) {
    for (const child of node.children) {
      if (child.type !== 'element') continue;
      if (child.tagName === 'pre') library({ type: 'root', children: [child] }, file);
      else walk(child, file);
    }
  }

  return (tree: Root, file: VFile): undefined => {
    walk(tree, file);
  };
}
