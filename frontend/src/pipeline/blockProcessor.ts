// Processes one block of a document through the same chain as the whole-text processor, with
// what the block needs from the rest of the document handed over in its text, and what only the
// whole document decides left as placeholders (placeholders.ts).
import type { Element, Root as HastRoot, RootContent, Text } from 'hast';
import type {
  FootnoteDefinition,
  FootnoteReference,
  Root as MdastRoot,
  RootContent as MdastContent,
} from 'mdast';
import remarkRehype, { defaultHandlers, type Options as ToHastOptions } from 'remark-rehype';
import { unified } from 'unified';
import type { Node } from 'unist';
import { eachHeading, headingIdPlugin, headingText } from './headingIdPlugin';
import { makeHeadingSlug } from './headingSlug';
import { markdownProcessor } from './markdownProcessor';
import { parseMarkup } from './markupParse';
import {
  headingIdPlaceholder,
  referenceNumberPlaceholder,
  referenceSuffixPlaceholder,
} from './placeholders';
import { hasRawPieces } from './rawHtmlAllowList';

/** A link reference definition as the parser read it. */
export interface LinkDefinition {
  /** Normalised label, lower case, as the syntax tree gives it. */
  identifier: string;
  url: string;
  title: string | null;
}

/** The definitions of a block's own text, in document order. */
export interface BlockDefinitions {
  links: LinkDefinition[];
  /** Identifiers of its footnote definitions. */
  footnotes: string[];
}

export interface BlockJob {
  /** The block's own text. */
  text: string;
  /** Definitions elsewhere in the document, already decided (first one wins), that the block may use. */
  definitions: LinkDefinition[];
  /** Footnotes defined elsewhere in the document that the block may reference. */
  footnotes: string[];
  first: boolean;
  last: boolean;
  /** The document holds raw HTML somewhere, so all its markup is parsed again as a browser would. */
  reparse: boolean;
  /** Names this block's placeholders. */
  serial: number;
}

/** A heading before the document pass: `slug` is "" where the fallback id is needed. */
export interface BlockHeading {
  level: number;
  text: string;
  slug: string;
}

export interface BlockOutcome {
  /**
   * False when the block leaves something open at its end (a fence, or markup the browser
   * would carry on into what follows): the cut after it is not safe and nothing else here
   * counts. For the last block it tells whether the footnote section may follow separately.
   */
  closed: boolean;
  html: string;
  headings: BlockHeading[];
  /** Identifiers of the footnote references, in the order the HTML step meets them. */
  footnoteCalls: string[];
  /** The block's own footnote definitions (syntax trees, heading ids as placeholders). */
  footnoteDefinitions: FootnoteDefinition[];
  /**
   * What the footnote section shows of them depends on: their source text, or, when one holds
   * a heading (whose id placeholder names this block's run), "" for "this run only".
   */
  footnoteSource: string;
  /** Every link definition the block was processed with, for the footnote section. */
  linkDefinitions: LinkDefinition[];
  /** The block yields HTML nodes (a block of definitions only yields none). */
  hasContent: boolean;
  /** The block has an element at its top level (the markup parser is in its body mode after it). */
  opensBody: boolean;
  /** The block's HTML holds raw pieces of markup. */
  hasRaw: boolean;
}

// What the plugins of the current run read and fill in. Runs are synchronous, one at a time.
interface Run {
  serial: number;
  reparse: boolean;
  primer: boolean;
  probe: boolean;
  headings: BlockHeading[];
  calls: string[];
  hasContent: boolean;
  opensBody: boolean;
  hasRaw: boolean;
  markupClosed: boolean;
}

let current: Run | undefined;

function currentRun(): Run {
  if (current === undefined) throw new Error('a block step ran outside a block run');
  return current;
}

const PROBE = 'quillmereprobe';

/** Headings get placeholder ids; the document pass gives the real ones in document order. */
function blockHeadings() {
  return (tree: MdastRoot) => {
    const run = currentRun();
    eachHeading(tree, (node) => {
      const text = headingText(node);
      node.data ??= {};
      node.data.hProperties ??= {};
      node.data.hProperties.id = headingIdPlaceholder(run.serial, run.headings.length);
      run.headings.push({ level: node.depth, text, slug: makeHeadingSlug(text) });
    });
  };
}

/** The library's reference, with its number and its repeat suffix left to the document pass. */
function footnoteReference(
  state: Parameters<typeof defaultHandlers.footnoteReference>[0],
  node: FootnoteReference,
) {
  const sup = defaultHandlers.footnoteReference(state, node);
  // Counted across blocks by the document pass; here every reference is a first one, and no
  // footnote section is made.
  state.footnoteOrder.length = 0;
  state.footnoteCounts.clear();
  const run = currentRun();
  const index = run.calls.length;
  run.calls.push(node.identifier);
  const link = sup.children[0] as Element;
  link.properties.id = String(link.properties.id) + referenceSuffixPlaceholder(run.serial, index);
  link.children = [{ type: 'text', value: referenceNumberPlaceholder(run.serial, index) }];
  return sup;
}

function isEmptyDiv(node: RootContent | undefined): boolean {
  return (
    node !== undefined &&
    node.type === 'element' &&
    node.tagName === 'div' &&
    node.children.length === 0 &&
    Object.keys(node.properties).length === 0
  );
}

function isProbeParagraph(node: RootContent | undefined): boolean {
  return (
    node !== undefined &&
    node.type === 'element' &&
    node.tagName === 'p' &&
    Object.keys(node.properties).length === 0 &&
    node.children.length === 1 &&
    node.children[0].type === 'text' &&
    node.children[0].value === PROBE
  );
}

/**
 * Takes the primer and the probe out of the parsed markup; false when the parse did not leave
 * them as they went in, that is when markup before them was still open.
 */
function removePrimerAndProbe(tree: HastRoot, primer: boolean, probe: boolean): boolean {
  const children = tree.children;
  if (primer) {
    if (!isEmptyDiv(children[0])) return false;
    children.shift();
  }
  if (probe) {
    const before = children[children.length - 2] as Text | undefined;
    if (!isProbeParagraph(children[children.length - 1])) return false;
    if (before === undefined || before.type !== 'text' || !before.value.endsWith('\n')) {
      return false;
    }
    children.pop();
    before.value = before.value.slice(0, -1);
    if (before.value === '') children.pop();
  }
  return true;
}

/**
 * In a document with raw HTML, the whole document's markup is parsed again at once, and markup
 * left open in one block would take in the next. So the block's markup is parsed behind a
 * primer (which puts the parser in the state that earlier blocks leave it in) and before a
 * probe (a line break and a paragraph: they stay alone at the top level only when nothing is
 * still open). The result has no raw pieces left, so the allow-list step only sanitizes it.
 */
function blockMarkup() {
  return (tree: HastRoot): HastRoot => {
    const run = currentRun();
    if (!run.reparse) return tree;
    const children: RootContent[] = [];
    if (run.primer)
      children.push({ type: 'element', tagName: 'div', properties: {}, children: [] });
    children.push(...tree.children);
    if (run.probe) {
      children.push(
        { type: 'text', value: '\n' },
        {
          type: 'element',
          tagName: 'p',
          properties: {},
          children: [{ type: 'text', value: PROBE }],
        },
      );
    }
    const parsed = parseMarkup({ type: 'root', children });
    run.markupClosed = removePrimerAndProbe(parsed, run.primer, run.probe);
    return parsed;
  };
}

/** What the document needs to know of a block's HTML tree before its markup is parsed. */
function blockFacts() {
  return (tree: HastRoot) => {
    const run = currentRun();
    run.hasContent = tree.children.length > 0;
    run.opensBody = tree.children.some((child) => child.type === 'element');
    run.hasRaw = hasRawPieces(tree);
  };
}

/** The HTML tree of the footnote section alone, without the references made to build it. */
function footnoteSectionOnly() {
  return (tree: HastRoot) => {
    // The references' paragraph, a line break and the section.
    tree.children = tree.children.length === 3 ? [tree.children[2]] : [];
  };
}

type Attacher = (typeof markdownProcessor.attachers)[number];
type Processor = ReturnType<typeof unified>;

// The chain's plugins are typed as plain plugins there; they are the same functions.
function isPlugin(attacher: Attacher, plugin: unknown): boolean {
  return (attacher[0] as unknown) === plugin;
}

function processorOf(attachers: Attacher[]): Processor {
  // The plugins' own types differ from step to step; here they only need to run in order.
  let processor = unified() as unknown as Processor;
  for (const [plugin, ...options] of attachers) processor = processor.use(plugin, ...options);
  return processor.freeze();
}

// The chains are made from the whole-text processor's own list of steps, so they follow any
// change to it. Each is cut after the step that makes the HTML tree: a block's tree and the
// footnote section's tree can then go through the rest together.
const TO_HTML = markdownProcessor.attachers.findIndex((attacher) =>
  isPlugin(attacher, remarkRehype),
);
const TO_HTML_OPTIONS = (markdownProcessor.attachers[TO_HTML][1] ?? {}) as ToHastOptions;

function step(plugin: unknown, options?: unknown): Attacher {
  return (options === undefined ? [plugin] : [plugin, options]) as unknown as Attacher;
}

/** Parse, the syntax tree steps (block heading ids) and the HTML tree (placeholder references). */
const blockFront = processorOf([
  ...markdownProcessor.attachers
    .slice(0, TO_HTML)
    .map((attacher) => (isPlugin(attacher, headingIdPlugin) ? step(blockHeadings) : attacher)),
  step(remarkRehype, {
    ...TO_HTML_OPTIONS,
    handlers: { ...TO_HTML_OPTIONS.handlers, footnoteReference },
  }),
  step(blockFacts),
]);

// Marks the section's own references (a name no HTML element has).
const COUNTED = 'quillmere-counted-reference';

/**
 * Counts a reference of the document for the footnote section, as the library's own handler
 * does but without looking the footnote up in a list each time (which costs the square of the
 * number of footnotes); it makes no HTML, as the references' paragraph is dropped. References
 * inside the footnotes' texts go through the library's handler, which then finds the same order.
 */
function countedReference(
  state: Parameters<typeof defaultHandlers.footnoteReference>[0],
  node: FootnoteReference,
) {
  if (node.data?.hName !== COUNTED) return defaultHandlers.footnoteReference(state, node);
  const id = String(node.identifier).toUpperCase();
  const count = state.footnoteCounts.get(id);
  if (count === undefined) state.footnoteOrder.push(id);
  state.footnoteCounts.set(id, (count ?? 0) + 1);
  return undefined;
}

/** The footnote section's HTML tree, made by the library from the document's references. */
const footnoteFront = processorOf([
  step(remarkRehype, {
    ...TO_HTML_OPTIONS,
    handlers: { ...TO_HTML_OPTIONS.handlers, footnoteReference: countedReference },
  }),
  step(footnoteSectionOnly),
]);

/** The HTML tree steps (markup parsed behind the primer and before the probe) and the writer. */
const back = processorOf([step(blockMarkup), ...markdownProcessor.attachers.slice(TO_HTML + 1)]);

function withRun<T>(run: Run, work: () => T): T {
  current = run;
  try {
    return work();
  } finally {
    current = undefined;
  }
}

function newRun(serial: number, reparse: boolean, primer: boolean, probe: boolean): Run {
  return {
    serial,
    reparse,
    primer,
    probe,
    headings: [],
    calls: [],
    hasContent: false,
    opensBody: false,
    hasRaw: false,
    markupClosed: true,
  };
}

// Every ASCII punctuation character escaped: the value reads back exactly, whatever it holds.
function escaped(value: string): string {
  return value.replace(/[!-/:-@[-`{-~]/g, '\\$&');
}

/** A definition line that the parser reads back as the same definition. */
function definitionLine(definition: LinkDefinition): string {
  const title = definition.title === null ? '' : ` "${escaped(definition.title)}"`;
  return `[${definition.identifier}]: <${escaped(definition.url)}>${title}\n`;
}

function footnoteStub(identifier: string): string {
  // Its content is never shown: the section is made from the real definition.
  return `[^${identifier}]: x\n\n`;
}

/**
 * Every node of the tree in document order (the parent before its children). A plain loop:
 * the general visitor costs several times more per node, and this runs over every block.
 */
function eachNode(node: MdastRoot | MdastContent, each: (node: MdastRoot | MdastContent) => void) {
  each(node);
  if ('children' in node) for (const child of node.children) eachNode(child, each);
}

/** The block's own definitions, exactly as the parser reads them. */
export function blockDefinitions(text: string): BlockDefinitions {
  const tree = blockFront.parse(text) as MdastRoot;
  const links: LinkDefinition[] = [];
  const footnotes: string[] = [];
  eachNode(tree, (node) => {
    if (node.type === 'definition') {
      links.push({ identifier: node.identifier, url: node.url, title: node.title ?? null });
    } else if (node.type === 'footnoteDefinition') {
      footnotes.push(node.identifier);
    }
  });
  return { links, footnotes };
}

function footnoteSourceOf(definitions: FootnoteDefinition[], source: string): string {
  let text = '';
  for (const definition of definitions) {
    let heading = false;
    eachHeading(definition, () => (heading = true));
    if (heading) return '';
    // Offsets of the parser leave out a byte order mark.
    const shift = source.startsWith('\uFEFF') ? 1 : 0;
    text += `${source.slice(shift + startOffset(definition), shift + endOffset(definition))}\u0000`;
  }
  return text;
}

function endOffset(node: Node): number {
  return node.position?.end.offset ?? -1;
}

function startOffset(node: Node): number {
  return node.position?.start.offset ?? -1;
}

const NOT_CLOSED: BlockOutcome = {
  closed: false,
  html: '',
  headings: [],
  footnoteCalls: [],
  footnoteDefinitions: [],
  footnoteSource: '',
  linkDefinitions: [],
  hasContent: false,
  opensBody: false,
  hasRaw: false,
};

export interface FootnoteSectionSource {
  /** Identifiers of every footnote reference of the document's blocks, in document order. */
  calls: string[];
  /** Every footnote definition of the document, in document order (the first of a label wins). */
  definitions: FootnoteDefinition[];
  /** Link definitions the footnotes' texts may use (the first of a label wins). */
  linkDefinitions: LinkDefinition[];
}

/** What the last block gives the footnote section when the two are processed together. */
export type OwnFootnotes = Pick<
  BlockOutcome,
  'footnoteCalls' | 'footnoteDefinitions' | 'linkDefinitions'
>;

/**
 * The footnote section's HTML tree as the whole-text run makes it at the end of the document:
 * the library numbers the footnotes and counts the back references from the same references in
 * the same order, so everything in it comes out the same. Empty when nothing is referenced.
 */
function footnoteSectionTree(source: FootnoteSectionSource): HastRoot {
  const references: FootnoteReference[] = source.calls.map((identifier) => ({
    type: 'footnoteReference',
    identifier,
    label: identifier,
    data: { hName: COUNTED },
  }));
  const tree: MdastRoot = {
    type: 'root',
    children: [
      { type: 'paragraph', children: references },
      // Before the footnotes, so that a definition inside one does not win over the first.
      ...source.linkDefinitions.map((definition) => ({
        type: 'definition' as const,
        identifier: definition.identifier,
        label: definition.identifier,
        url: definition.url,
        title: definition.title,
      })),
      ...source.definitions,
    ],
  };
  return footnoteFront.runSync(tree) as HastRoot;
}

/**
 * Processes one block. Definitions handed over go before the block's text, so that they win
 * over its own as they would in the whole document; footnote stubs (which only make the labels
 * known) and the probe go after it, except in the last block, which must end as the document
 * ends. A byte order mark stays at the very start, where the parser drops it.
 *
 * `withFootnotes` is given for a last block whose markup stays open: the footnote section,
 * which that markup takes in, is then processed with it and ends its HTML.
 */
export function processBlock(
  job: BlockJob,
  withFootnotes?: (own: OwnFootnotes) => FootnoteSectionSource,
): BlockOutcome {
  const mark = job.first && job.text.startsWith('\uFEFF') ? '\uFEFF' : '';
  const body = job.text.slice(mark.length);
  const definitions = job.definitions.map(definitionLine).join('');
  const stubs = job.footnotes.map(footnoteStub).join('');
  const prefix = (job.last ? stubs : '') + (definitions === '' ? '' : `${definitions}\n`);
  const suffix = job.last ? '' : `${stubs}${PROBE}\n`;
  // Offsets of the parser leave out the mark.
  const ownStart = prefix.length;
  const ownEnd = ownStart + body.length;
  const tree = blockFront.parse(mark + prefix + body + suffix) as MdastRoot;

  if (!job.last) {
    const probe = tree.children[tree.children.length - 1] as MdastContent | undefined;
    const alone =
      probe !== undefined &&
      probe.type === 'paragraph' &&
      startOffset(probe) === ownEnd + stubs.length &&
      probe.children.length === 1 &&
      probe.children[0].type === 'text' &&
      probe.children[0].value === PROBE;
    if (!alone) return NOT_CLOSED;
    tree.children.pop();
  }

  const footnoteDefinitions: FootnoteDefinition[] = [];
  const linkDefinitions: LinkDefinition[] = [];
  eachNode(tree, (node) => {
    if (node.type === 'definition') {
      linkDefinitions.push({
        identifier: node.identifier,
        url: node.url,
        title: node.title ?? null,
      });
    } else if (node.type === 'footnoteDefinition') {
      const offset = startOffset(node);
      if (offset >= ownStart && offset < ownEnd) footnoteDefinitions.push(node);
    }
  });

  // The probe is needed after all blocks but the last; after the last one it tells whether the
  // footnote section may be processed on its own.
  const probe = job.reparse && withFootnotes === undefined;
  const run = newRun(job.serial, job.reparse, !job.first, probe);
  const hast = withRun(run, () => blockFront.runSync(tree) as HastRoot);
  const outcome: BlockOutcome = {
    closed: true,
    html: '',
    headings: run.headings,
    footnoteCalls: run.calls,
    footnoteDefinitions,
    footnoteSource: footnoteSourceOf(footnoteDefinitions, mark + prefix + body),
    linkDefinitions: footnoteDefinitions.length > 0 ? linkDefinitions : [],
    hasContent: run.hasContent,
    opensBody: run.opensBody,
    hasRaw: run.hasRaw,
  };
  if (withFootnotes !== undefined) {
    const section = footnoteSectionTree(withFootnotes(outcome));
    outcome.hasRaw ||= hasRawPieces(section);
    if (section.children.length > 0)
      hast.children.push({ type: 'text', value: '\n' }, ...section.children);
  }
  // With markup to parse, the steps work on the parsed copy and leave `hast` as it is.
  outcome.html = withRun(run, () => String(back.stringify(back.runSync(hast) as HastRoot)));
  outcome.closed = run.markupClosed;
  if (!run.markupClosed) {
    if (!job.last) return NOT_CLOSED;
    // Open markup at the end of the document is fine unless a footnote section follows, which
    // then has to be processed with this block; the probe it took in goes.
    const again = newRun(job.serial, job.reparse, !job.first, false);
    outcome.html = withRun(again, () => String(back.stringify(back.runSync(hast) as HastRoot)));
  }
  return outcome;
}

/**
 * The footnote section processed on its own, after blocks that leave no markup open; "" when
 * nothing is referenced. `hasRaw`: the section holds raw HTML (from the footnotes' texts).
 */
export function renderFootnoteSection(
  source: FootnoteSectionSource,
  reparse: boolean,
): { html: string; hasRaw: boolean } {
  if (source.calls.length === 0) return { html: '', hasRaw: false };
  const tree = footnoteSectionTree(source);
  const hasRaw = hasRawPieces(tree);
  const run = newRun(-1, reparse, true, false);
  const html = withRun(run, () => String(back.stringify(back.runSync(tree) as HastRoot)));
  return { html, hasRaw };
}
