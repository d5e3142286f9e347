// Parses a block's markup again as a browser would (hast-util-raw), with the same result as
// `raw(tree)`, but without sending the parser the top-level subtrees that it could only build
// again as they are. Most of a block's tree is Markdown that holds no raw HTML; parsing it
// costs as much as parsing the raw pieces, and gives back the same nodes.
//
// A subtree is kept out of the parse when it is "plain": made only of the elements the
// Markdown steps make, nested as the HTML parser nests them itself (phrasing inside paragraphs,
// list items in lists, rows in table sections and so on), with properties that read back the
// same from their attributes. In its place the parser gets a stand-in paragraph holding a
// marker text. Where the stand-in comes out untouched, in a place where the parser is in its
// plain body state (no heading, formatting or foreign element around it, nothing re-opened
// into it), the subtree would have come out there as it went in, and goes back in its place.
// Raw pieces that can switch the parser into another state (tables, selects, foreign content,
// raw text, templates, newline-eating elements) make the whole tree go through the parser.
import type { Element, ElementContent, Nodes, Properties, Root, RootContent } from 'hast';
import { raw } from 'hast-util-raw';

// A noncharacter: a document's text may hold it, and then no subtree is kept out.
const MARK = '\uFDD0';
const MARKER = `${MARK}quillmere-kept-`;

// Raw pieces after which the parser may not be in its plain body state, or may treat the start
// of what follows unlike a paragraph's start.
const STATEFUL_MARKUP =
  /<\/?(?:table|caption|colgroup|col|thead|tbody|tfoot|tr|td|th|select|option|optgroup|svg|math|template|script|style|textarea|title|xmp|iframe|noembed|noframes|noscript|plaintext|pre|listing|frameset|frame|object|applet|marquee|head|body|html)(?![A-Za-z0-9-])/i;

/** Elements that open a block: each closes an open paragraph first, as the stand-in does. */
const BLOCKS = new Set([
  'p',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'blockquote',
  'ul',
  'ol',
  'pre',
  'hr',
  'table',
  'div',
  'section',
]);
const HEADINGS = new Set(['h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
const PHRASING = new Set(['em', 'strong', 'del', 'code', 'a', 'img', 'br', 'sup', 'input']);
/** The parser's formatting elements: it re-opens them and adopts across them. */
const FORMATTING = new Set([
  'a',
  'b',
  'big',
  'code',
  'em',
  'font',
  'i',
  'nobr',
  's',
  'small',
  'strike',
  'strong',
  'tt',
  'u',
]);
const VOID = new Set(['img', 'br', 'input', 'hr']);
// Past this many formatting elements inside each other, the parser starts dropping the
// earliest of a kind from its list; such a subtree goes through the parser.
const MOST_FORMATTING = 2;

type Kind = 'plain' | 'tokens' | 'boolean' | 'number';

// The properties the Markdown steps set, by how the parser's attribute round trip treats them.
const PROPERTY_KINDS = new Map<string, Kind>([
  ['id', 'plain'],
  ['href', 'plain'],
  ['title', 'plain'],
  ['src', 'plain'],
  ['alt', 'plain'],
  ['type', 'plain'],
  ['align', 'plain'],
  ['ariaLabel', 'plain'],
  ['dataFootnoteBackref', 'plain'],
  ['dataFootnoteRef', 'plain'],
  ['dataFootnotes', 'plain'],
  ['className', 'tokens'],
  ['ariaDescribedBy', 'tokens'],
  ['checked', 'boolean'],
  ['disabled', 'boolean'],
  ['start', 'number'],
]);

const TOKEN = /^[^ \t\n\f\r]+$/;
const WHITE = /^[ \t\n\f\r]*$/;

/**
 * Brings the properties to what the parser gives back for them (an absent value is dropped,
 * `true` on a plain attribute reads back as ""); false when one may read back otherwise.
 */
function readsBack(properties: Properties): boolean {
  for (const key of Object.keys(properties)) {
    const kind = PROPERTY_KINDS.get(key);
    const value = properties[key];
    if (kind === undefined) return false;
    if (value === undefined || value === null || value === false) {
      delete properties[key];
      continue;
    }
    switch (kind) {
      case 'plain':
        if (value === true) properties[key] = '';
        else if (typeof value !== 'string') return false;
        break;
      case 'tokens':
        if (!Array.isArray(value)) return false;
        for (const token of value)
          if (typeof token !== 'string' || !TOKEN.test(token)) return false;
        break;
      case 'boolean':
        if (value === '') delete properties[key];
        else if (value !== true) return false;
        break;
      case 'number':
        if (typeof value !== 'number' || !Number.isFinite(value)) return false;
        break;
    }
  }
  return true;
}

type Content = 'flow' | 'phrasing';

interface Walk {
  /** Formatting elements around the node. */
  formatting: number;
  /** An `a` is around the node. */
  link: boolean;
}

function plainChildren(children: ElementContent[], content: Content, walk: Walk): boolean {
  for (const child of children) {
    if (child.type === 'text') continue;
    if (child.type !== 'element') return false;
    const block = BLOCKS.has(child.tagName);
    if (block ? content !== 'flow' : !PHRASING.has(child.tagName)) return false;
    if (!plainElement(child, walk)) return false;
  }
  return true;
}

function onlyText(children: ElementContent[]): boolean {
  return children.every((child) => child.type === 'text');
}

function textOf(children: ElementContent[]): string {
  let text = '';
  for (const child of children) if (child.type === 'text') text += child.value;
  return text;
}

/** Rows and cells, with nothing but white space between them. */
function plainTable(node: Element, walk: Walk): boolean {
  const level = (element: Element, allowed: Set<string>, inner: (child: Element) => boolean) =>
    element.children.every((child) =>
      child.type === 'text'
        ? WHITE.test(child.value)
        : child.type === 'element' &&
          allowed.has(child.tagName) &&
          readsBack(child.properties) &&
          inner(child),
    );
  const cell = (child: Element) => plainChildren(child.children, 'phrasing', walk);
  const row = (child: Element) => level(child, CELLS, cell);
  return level(node, SECTIONS, (section) => level(section, ROWS, row));
}
const SECTIONS = new Set(['thead', 'tbody']);
const ROWS = new Set(['tr']);
const CELLS = new Set(['th', 'td']);

function plainElement(node: Element, walk: Walk): boolean {
  const name = node.tagName;
  if (!readsBack(node.properties)) return false;
  if (VOID.has(name)) return node.children.length === 0;
  switch (name) {
    case 'p':
    case 'h1':
    case 'h2':
    case 'h3':
    case 'h4':
    case 'h5':
    case 'h6':
      return plainChildren(node.children, 'phrasing', walk);
    case 'blockquote':
    case 'li':
    case 'div':
    case 'section':
      return plainChildren(node.children, 'flow', walk);
    case 'ul':
    case 'ol':
      return node.children.every((child) =>
        child.type === 'text'
          ? WHITE.test(child.value)
          : child.type === 'element' && child.tagName === 'li' && plainElement(child, walk),
      );
    case 'pre': {
      // The parser drops a line feed right after `<pre>`, even past the `<code>` start tag.
      const [code] = node.children;
      return (
        node.children.length === 1 &&
        code.type === 'element' &&
        code.tagName === 'code' &&
        readsBack(code.properties) &&
        onlyText(code.children) &&
        !textOf(code.children).startsWith('\n')
      );
    }
    case 'table':
      return plainTable(node, walk);
    case 'code':
      return onlyText(node.children);
    default: {
      // Phrasing: a link never inside a link, and formatting never deeply nested.
      if (name === 'a' && walk.link) return false;
      const formatting = FORMATTING.has(name);
      if (formatting && walk.formatting >= MOST_FORMATTING) return false;
      const inner: Walk = {
        formatting: walk.formatting + (formatting ? 1 : 0),
        link: walk.link || name === 'a',
      };
      return plainChildren(node.children, 'phrasing', inner);
    }
  }
}

/** Whether the tree's own text holds the marker character, or its raw pieces stateful markup. */
function unsafeTexts(node: Nodes): boolean {
  if (node.type === 'raw') return node.value.includes(MARK) || STATEFUL_MARKUP.test(node.value);
  if (node.type === 'text' || node.type === 'comment') return node.value.includes(MARK);
  if (!('children' in node)) return false;
  for (const child of node.children) if (unsafeTexts(child)) return true;
  return false;
}

function hasRaw(node: Nodes): boolean {
  if (node.type === 'raw') return true;
  if (!('children' in node)) return false;
  for (const child of node.children) if (hasRaw(child)) return true;
  return false;
}

function standIn(index: number): Element {
  return {
    type: 'element',
    tagName: 'p',
    properties: {},
    children: [{ type: 'text', value: `${MARKER}${index}` }],
  };
}

/** The index a stand-in names, or -1 for any other node. */
function standInIndex(node: RootContent): number {
  if (node.type !== 'element' || node.tagName !== 'p' || node.children.length !== 1) return -1;
  const text = node.children[0];
  if (text.type !== 'text' || !text.value.startsWith(MARKER)) return -1;
  return Number(text.value.slice(MARKER.length));
}

/**
 * Puts the kept subtrees back in place of their stand-ins; false when a stand-in is missing,
 * changed, or in a place where its subtree could have come out otherwise.
 */
function putBack(tree: Root, kept: Element[]): boolean {
  const seen = new Array<boolean>(kept.length).fill(false);
  let found = 0;
  let sound = true;
  const visit = (parent: Root | Element, guarded: boolean) => {
    const children = parent.children;
    for (let at = 0; at < children.length && sound; at++) {
      const child = children[at];
      if (child.type !== 'element') continue;
      const index = standInIndex(child);
      if (index >= 0) {
        if (
          guarded ||
          !(index < kept.length) ||
          seen[index] ||
          Object.keys(child.properties).length > 0 ||
          child.children[0].type !== 'text' ||
          child.children[0].value !== `${MARKER}${index}`
        ) {
          sound = false;
          return;
        }
        seen[index] = true;
        found += 1;
        children[at] = kept[index];
        continue;
      }
      const name = child.tagName;
      visit(child, guarded || FORMATTING.has(name) || HEADINGS.has(name));
    }
  };
  visit(tree, false);
  return sound && found === kept.length;
}

/** The tree's markup parsed as `raw(tree)` parses it. */
export function parseMarkup(tree: Root): Root {
  if (unsafeTexts(tree)) return raw(tree) as Root;
  const kept: Element[] = [];
  let rest = false;
  const children = tree.children.map((child): RootContent => {
    if (child.type === 'text') return child;
    if (child.type === 'element' && BLOCKS.has(child.tagName) && !hasRaw(child)) {
      if (plainElement(child, { formatting: 0, link: false })) {
        kept.push(child);
        return standIn(kept.length - 1);
      }
    }
    rest = true;
    return child;
  });
  // Nothing for the parser to do but build the same nodes again.
  if (!rest) return { type: 'root', children: [...tree.children] };
  if (kept.length === 0) return raw(tree) as Root;
  const parsed = raw({ type: 'root', children }) as Root;
  if (putBack(parsed, kept)) return parsed;
  return raw(tree) as Root;
}
