// The math step: rehype-katex, with the rendered tree of each formula kept, so that a formula
// met again (the same variable in many places, the same block rendered after an edit) is not
// typeset and its markup parsed again. The library finds the formulas and renders the ones not
// kept; this file only walks the tree as it does and puts kept trees in.
import type { Element, ElementContent, Root, RootContent } from 'hast';
import rehypeKatex from 'rehype-katex';
import type { VFile } from 'vfile';

type Parent = Root | Element;

/** Rendered formulas by what decides them; the oldest go first past the bound. */
const rendered = new Map<string, ElementContent[]>();
const MOST_KEPT = 2000;
// Long formulas are seldom repeated; they are rendered each time rather than kept.
const LONGEST_KEPT = 400;

function copy<T extends RootContent>(node: T): T {
  if (node.type === 'element') {
    const properties = { ...node.properties };
    for (const key of Object.keys(properties)) {
      const value = properties[key];
      if (Array.isArray(value)) properties[key] = [...value];
    }
    return { ...node, properties, children: node.children.map(copy) };
  }
  return { ...node };
}

/** Everything of a formula's element that its rendering can depend on. */
function keyOf(node: ElementContent, displayMode: boolean): string {
  let key = displayMode ? 'd' : 'i';
  const add = (child: ElementContent) => {
    if (child.type === 'element') {
      key += `<${child.tagName} ${JSON.stringify(child.properties)}>`;
      child.children.forEach(add);
      key += '>';
    } else if (child.type === 'text') {
      key += `${JSON.stringify(child.value)}`;
    } else {
      key += JSON.stringify(child);
    }
  };
  add(node);
  return key;
}

export function rehypeMath(options?: Parameters<typeof rehypeKatex>[0]) {
  const library = rehypeKatex(options);
  // Options could carry macros that one formula defines for the next: then nothing is kept.
  if (options !== undefined) return library;

  /** Renders one formula as the library does, from what is kept when it can. */
  function render(scope: ElementContent, displayMode: boolean, file: VFile): ElementContent[] {
    const key = keyOf(scope, displayMode);
    const known = rendered.get(key);
    if (known !== undefined) return known.map(copy);
    // The library renders it alone in a root of its own, where it finds it as in the tree.
    const alone: Root = { type: 'root', children: [scope] };
    const messages = file.messages.length;
    library(alone, file);
    const result = alone.children as ElementContent[];
    // A formula that failed is rendered again each time, so its message is too.
    if (file.messages.length === messages && key.length <= LONGEST_KEPT) {
      if (rendered.size >= MOST_KEPT) rendered.delete(rendered.keys().next().value!);
      rendered.set(key, result.map(copy));
    }
    return result;
  }

  /** The library's choice of formula for an element; true when it was replaced. */
  function visitElement(element: Element, parents: Parent[], file: VFile): boolean {
    const classes = Array.isArray(element.properties.className) ? element.properties.className : [];
    const languageMath = classes.includes('language-math');
    const mathDisplay = classes.includes('math-display');
    const mathInline = classes.includes('math-inline');
    if (!languageMath && !mathDisplay && !mathInline) return false;
    let parent: Parent | undefined = parents[parents.length - 1];
    let scope: Element = element;
    let displayMode = mathDisplay;
    // Code of a ```math fence: the `<pre>` goes, and the formula is shown as a block.
    if (
      element.tagName === 'code' &&
      languageMath &&
      parent !== undefined &&
      parent.type === 'element' &&
      parent.tagName === 'pre'
    ) {
      scope = parent;
      parent = parents[parents.length - 2];
      displayMode = true;
    }
    if (parent === undefined) return false;
    const result = render(scope, displayMode, file);
    const index = parent.children.indexOf(scope);
    parent.children.splice(index, 1, ...result);
    return true;
  }

  // The library's walk: every element in document order, not into a replaced one; after a
  // replacement it goes on at the next index, so into the second node put in, if any.
  function walk(node: Parent, parents: Parent[], file: VFile) {
    parents.push(node);
    for (let offset = 0; offset < node.children.length; offset++) {
      const child = node.children[offset];
      if (child.type !== 'element') continue;
      if (!visitElement(child, parents, file)) walk(child, parents, file);
    }
    parents.pop();
  }

  return (tree: Root, file: VFile): undefined => {
    walk(tree, [], file);
  };
}
