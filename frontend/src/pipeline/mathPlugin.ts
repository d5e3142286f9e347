// The math step: rehype-katex, with the rendered tree of each formula kept, so that a formula
// met again (the same variable in many places, the same block rendered after an edit) is not
// typeset and its markup parsed again. The walk is the library's; a formula of plain text is
// typeset here as the library typesets it, and anything else is left to the library.
//
// Parsing KaTeX's markup into a tree costs more than typesetting. Formulas that differ only in
// their text (x_1 and x_2, a sum up to 10 or to 20) give markup with the same tags in the same
// order, and the HTML parser builds the same tree for it whatever the text between the tags:
// so the markup is parsed once with a mark in place of each text, and the texts are put back
// into a copy of that tree. Only markup of KaTeX's own tags, escaped as KaTeX escapes, is read
// so; any other goes through the parser whole.
import type { Element, ElementContent, Root, RootContent, Text } from 'hast';
import { raw } from 'hast-util-raw';
import katex from 'katex';
import rehypeKatex from 'rehype-katex';
import type { VFile } from 'vfile';

type Parent = Root | Element;

/** Rendered formulas by what decides them; the oldest go first past the bound. */
const rendered = new Map<string, ElementContent[]>();
const MOST_KEPT = 2000;
// Long formulas are seldom repeated; they are rendered each time rather than kept.
const LONGEST_KEPT = 400;

function copy<T extends RootContent | Root>(node: T): T {
  if (node.type === 'element') {
    const properties = { ...node.properties };
    for (const key of Object.keys(properties)) {
      const value = properties[key];
      if (Array.isArray(value)) properties[key] = [...value];
    }
    return { ...node, properties, children: node.children.map(copy) };
  }
  if (node.type === 'root') return { ...node, children: node.children.map(copy) };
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

/**
 * The text the library reads from a formula's element, for the forms the Markdown steps make:
 * a `<code>` of text, or a `<pre>` holding only that; undefined for any other.
 */
function plainText(scope: Element): string | undefined {
  let code = scope;
  if (scope.tagName === 'pre') {
    const [only] = scope.children;
    if (scope.children.length !== 1 || only.type !== 'element' || only.tagName !== 'code') {
      return undefined;
    }
    code = only;
  }
  if (code.tagName !== 'code') return undefined;
  let text = '';
  for (const child of code.children) {
    if (child.type !== 'text') return undefined;
    text += child.value;
  }
  return text;
}

/** The library's typesetting with its default options; undefined when KaTeX fails. */
function typeset(value: string, displayMode: boolean): ElementContent[] | undefined {
  let markup: string;
  try {
    markup = katex.renderToString(value, { displayMode, throwOnError: true });
  } catch {
    return undefined; // the library reports it and renders the error
  }
  return fromMarkup(markup);
}

// The tags KaTeX writes; markup with any other goes through the parser whole.
const KATEX_TAGS = new Set(
  (
    'span math semantics mrow mi mn mo ms mtext mspace msup msub msubsup mfrac msqrt mroot ' +
    'mover munder munderover mtable mtr mtd mstyle mpadded menclose mphantom annotation svg ' +
    'path line'
  ).split(' '),
);
const TAG = /^<\/?([a-z]+)(?:\s+[a-zA-Z][a-zA-Z0-9-]*="[^"<>]*")*\s*\/?>$/;
// Text as KaTeX escapes it; a carriage return or a NUL the parser would change.
const ESCAPED_TEXT = /^(?:[^&<>\r\0]|&(?:amp|lt|gt|quot|#x27);)*$/;
const ENTITIES: Record<string, string> = {
  '&amp;': '&',
  '&lt;': '<',
  '&gt;': '>',
  '&quot;': '"',
  '&#x27;': "'",
};
// Stands for a text in the markup parsed once; the texts themselves never go to the parser.
const SLOT = '\uE000';

/** Markup trees with their texts as slots, by markup; null where slots cannot be used. */
const shapes = new Map<string, Root | null>();
const MOST_SHAPES = 1000;

function parsed(markup: string): Root {
  return raw({ type: 'root', children: [{ type: 'raw', value: markup }] }) as Root;
}

function eachText(node: Root | Element, each: (text: Text) => void) {
  for (const child of node.children) {
    if (child.type === 'text') each(child);
    else if (child.type === 'element') eachText(child, each);
  }
}

/** KaTeX's markup as the library's parse of it gives it. */
function fromMarkup(markup: string): ElementContent[] {
  let shape = '';
  const texts: string[] = [];
  let at = 0;
  while (at < markup.length) {
    const open = markup.indexOf('<', at);
    const end = open < 0 ? markup.length : open;
    if (end > at) {
      const text = markup.slice(at, end);
      if (!ESCAPED_TEXT.test(text)) return parsed(markup).children as ElementContent[];
      texts.push(text.replace(/&[^;]+;/g, (entity) => ENTITIES[entity]));
      shape += SLOT;
    }
    if (open < 0) break;
    const close = markup.indexOf('>', open);
    const tag = close < 0 ? '' : markup.slice(open, close + 1);
    const name = TAG.exec(tag)?.[1];
    if (name === undefined || !KATEX_TAGS.has(name)) {
      return parsed(markup).children as ElementContent[];
    }
    shape += tag;
    at = close + 1;
  }
  let tree = shapes.get(shape);
  if (tree === undefined) {
    tree = parsed(shape);
    // Each slot must come out alone, in order: every text of the tree made of slots only.
    let slots = 0;
    eachText(tree, (text) => {
      if (/^\uE000+$/.test(text.value)) slots += text.value.length;
      else slots = -Infinity;
    });
    if (slots !== texts.length) tree = null;
    if (shapes.size >= MOST_SHAPES) shapes.delete(shapes.keys().next().value!);
    shapes.set(shape, tree);
  }
  if (tree === null) return parsed(markup).children as ElementContent[];
  const result = copy(tree);
  let next = 0;
  eachText(result, (text) => {
    let value = '';
    for (let index = 0; index < text.value.length; index++) value += texts[next++];
    text.value = value;
  });
  return result.children as ElementContent[];
}

export function rehypeMath(options?: Parameters<typeof rehypeKatex>[0]) {
  const library = rehypeKatex(options);
  // Options could carry macros that one formula defines for the next: then nothing is kept.
  if (options !== undefined) return library;

  /** Renders one formula as the library does, from what is kept when it can. */
  function render(scope: Element, displayMode: boolean, file: VFile): ElementContent[] {
    const key = keyOf(scope, displayMode);
    const known = rendered.get(key);
    if (known !== undefined) return known.map(copy);
    const messages = file.messages.length;
    const value = plainText(scope);
    let result = value === undefined ? undefined : typeset(value, displayMode);
    if (result === undefined) {
      // The library renders it alone in a root of its own, where it finds it as in the tree.
      const alone: Root = { type: 'root', children: [scope] };
      library(alone, file);
      result = alone.children as ElementContent[];
    }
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
