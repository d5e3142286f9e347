// Keeps the in-document search marks in the live content of a container.
//
// Every text node of the content is a segment that remembers its own text and the offsets of
// its matches; a keystroke finds the matches on those texts and rebuilds only the segments
// whose matches moved, a new current match restyles two marks, and content inserted or removed
// later (watched through a mutation observer) is indexed alone, the marks after it renumbered
// in place. The marks are those the string marking writes: a match never crosses an element
// boundary, the text is searched as the reader sees it, the matches are numbered in document
// order.
//
// A drawn diagram, chart or their error block stands for its source text: its matches are
// counted and numbered as when the source block stood there, but nothing in it is marked, so
// the count and numbering do not depend on whether the drawing has happened yet.
import { escapeRegExp } from './searchMarking';

export interface SearchState {
  query: string;
  matchCase: boolean;
  currentMatch: number;
}

const MARK_STYLE = 'color:#000;border-radius:2px;padding:1px 2px';
const CURRENT_STYLE = `background-color:#f97316;${MARK_STYLE}`;
const OTHER_STYLE = `background-color:#fbbf24;${MARK_STYLE}`;

// Joins the segments' texts for one search over all of them; a query without it cannot match
// across two segments.
const SEPARATOR = '\u0000';

const NO_MATCHES: readonly number[] = Object.freeze([]);

interface Segment {
  /** The text node as the document has it (kept whole; out of the page while marked). */
  readonly original: Text | null;
  /** A drawing that stands for its source text, which is searched but never marked. */
  readonly drawing: Element | null;
  readonly text: string | null;
  /** The nodes standing in the original's place while it holds marks. */
  pieces: Node[] | null;
  marks: HTMLElement[];
  /** Offsets of the matches shown, and their length; null until searched. */
  starts: readonly number[] | null;
  length: number;
  /** Offsets found by the search being applied. */
  next: readonly number[] | null;
  /** The number of the first match; the index of the mark styled as current, or -1. */
  first: number;
  current: number;
}

export class SearchHighlights {
  private readonly root: HTMLElement;
  private readonly observer: MutationObserver;
  private pending: MutationRecord[] = [];
  private segments: Segment[] = [];
  /** The segments holding marks, in document order. */
  private marked: Segment[] = [];
  /** The segments with matches, drawings included, in document order. */
  private matched: Segment[] = [];
  /** The segment of each indexed text node, drawing and piece. */
  private owner = new WeakMap<Node, Segment>();
  private joined: { text: string; offsets: number[] } | null = null;
  private state: SearchState = { query: '', matchCase: false, currentMatch: 0 };
  private count = 0;
  private readonly otherTemplate: HTMLElement;

  constructor(root: HTMLElement) {
    this.root = root;
    this.otherTemplate = markTemplate(root.ownerDocument, OTHER_STYLE);
    this.observer = new MutationObserver((records) => this.pending.push(...records));
    this.observer.observe(root, { childList: true, subtree: true });
    this.insertRun(this.scan(root));
  }

  /** Marks every match of the state's query in root's text; returns the match count. */
  update(state: SearchState): number {
    const changed = this.absorbChanges();
    const searchChanged =
      state.query !== this.state.query || state.matchCase !== this.state.matchCase;
    const previous = this.state.currentMatch;
    const previousSearch = this.state;
    this.state = { ...state };
    if (!changed && !searchChanged) {
      for (const match of [previous, state.currentMatch]) {
        const segment = this.segmentOf(match);
        if (segment !== null) this.restyle(segment, segment.first);
      }
      return this.count;
    }
    if (!changed && narrows(previousSearch, state)) {
      // Only text that matched the shorter query can match the longer one.
      const visit = this.matched;
      for (const segment of visit) segment.next = this.matchesIn(textOf(segment));
      this.apply(visit);
    } else {
      if (searchChanged) this.searchAll();
      else this.searchNew();
      this.apply(this.segments);
    }
    this.observer.takeRecords();
    return this.count;
  }

  /** root's content changed (nodes added, removed or replaced, possibly mid-document): re-applies
   *  the last state to it; returns the new count. Work is proportional to what changed. */
  contentChanged(): number {
    if (!this.absorbChanges()) return this.count;
    this.searchNew();
    this.apply(this.segments);
    this.observer.takeRecords();
    return this.count;
  }

  /** Removes every mark, leaving the text nodes as they were (merged back). */
  clear(): void {
    this.update({ query: '', matchCase: this.state.matchCase, currentMatch: 0 });
  }

  /** Brings the index in line with the content's changes since the last call. */
  private absorbChanges(): boolean {
    const records = this.pending.concat(this.observer.takeRecords());
    this.pending = [];
    if (records.length === 0) return false;
    const gone = new Set<Segment>();
    for (const record of records) {
      for (const node of record.removedNodes) this.collectSegments(node, gone);
    }
    const moved: Node[] = [];
    if (gone.size > 0) {
      for (const segment of gone) {
        this.release(segment);
        // Moved rather than removed: indexed again where it now stands.
        const node = segment.original ?? segment.drawing;
        if (node !== null && this.root.contains(node)) moved.push(node);
      }
      this.segments = this.segments.filter((segment) => !gone.has(segment));
    }
    const added = records.flatMap((record) => [...record.addedNodes]);
    for (const node of [...added, ...moved]) {
      if (!this.root.contains(node) || this.insideDrawing(node)) continue;
      this.insertRun(this.scan(node));
    }
    this.joined = null;
    return true;
  }

  /** The live segments of a removed subtree. */
  private collectSegments(top: Node, into: Set<Segment>): void {
    forEachNode(top, (node) => {
      const segment = this.owner.get(node);
      if (segment === undefined) return true;
      into.add(segment);
      return false;
    });
  }

  /** Puts the original text back in place of the segment's pieces and forgets the segment. */
  private release(segment: Segment): void {
    if (segment.drawing !== null) {
      this.owner.delete(segment.drawing);
      return;
    }
    const original = segment.original as Text;
    this.unmark(segment);
    this.owner.delete(original);
  }

  private insideDrawing(node: Node): boolean {
    for (let p = node.parentNode; p !== null && p !== this.root; p = p.parentNode) {
      if (p.nodeType === Node.ELEMENT_NODE && drawnSource(p as Element) !== null) return true;
    }
    return false;
  }

  /** The new segments of a subtree, in document order; indexed ones are left out. */
  private scan(top: Node): Segment[] {
    if (this.owner.has(top)) return [];
    if (top.nodeType === Node.TEXT_NODE) return [this.textSegment(top as Text)];
    if (top.nodeType !== Node.ELEMENT_NODE) return [];
    const element = top as Element;
    const source = drawnSource(element);
    if (source !== null) return [this.index(newSegment(null, element, source), element)];
    // Only text nodes are visited, which keeps the walk over a whole document short; the few
    // drawings are merged in at their places.
    const drawings = [...element.querySelectorAll(DRAWN)];
    const run: Segment[] = [];
    const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    let d = 0;
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      let inside = false;
      while (d < drawings.length) {
        const position = drawings[d].compareDocumentPosition(node);
        if ((position & Node.DOCUMENT_POSITION_CONTAINED_BY) !== 0) inside = true;
        else if ((position & Node.DOCUMENT_POSITION_FOLLOWING) !== 0) {
          this.addDrawing(run, drawings[d++]);
          continue;
        }
        break;
      }
      if (!inside && !this.owner.has(node)) run.push(this.textSegment(node as Text));
    }
    while (d < drawings.length) this.addDrawing(run, drawings[d++]);
    return run;
  }

  private textSegment(text: Text): Segment {
    return this.index(newSegment(text, null, null), text);
  }

  private addDrawing(run: Segment[], drawing: Element): void {
    if (this.owner.has(drawing)) return;
    run.push(this.index(newSegment(null, drawing, drawnSource(drawing) ?? ''), drawing));
  }

  private index(segment: Segment, node: Node): Segment {
    this.owner.set(node, segment);
    return segment;
  }

  /** Puts a run of new segments, contiguous in the document, at its place among the others. */
  private insertRun(run: Segment[]): void {
    if (run.length === 0) return;
    const segments = this.segments;
    const first = anchorOf(run[0]);
    const follows = (segment: Segment) =>
      (anchorOf(segment).compareDocumentPosition(first) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
    if (segments.length === 0 || follows(segments[segments.length - 1])) {
      for (const segment of run) segments.push(segment);
      return;
    }
    let low = 0;
    let high = segments.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (follows(segments[middle])) low = middle + 1;
      else high = middle;
    }
    segments.splice(low, 0, ...run);
  }

  /** Finds the matches of every segment, in one search over their joined texts. */
  private searchAll(): void {
    const { query } = this.state;
    if (query === '') {
      for (const segment of this.segments) segment.next = NO_MATCHES;
      return;
    }
    if (query.includes(SEPARATOR)) {
      for (const segment of this.segments) segment.next = this.matchesIn(textOf(segment));
      return;
    }
    const joined = (this.joined ??= joinTexts(this.segments));
    const segments = this.segments;
    for (const segment of segments) segment.next = NO_MATCHES;
    const pattern = this.pattern();
    const { offsets } = joined;
    let k = 0;
    let match: RegExpExecArray | null;
    while ((match = pattern.exec(joined.text)) !== null) {
      const at = match.index;
      while (offsets[k + 1] <= at) k++;
      const segment = segments[k];
      if (segment.next === NO_MATCHES) segment.next = [at - offsets[k]];
      else (segment.next as number[]).push(at - offsets[k]);
    }
  }

  /** Finds the matches of the segments not searched yet. */
  private searchNew(): void {
    for (const segment of this.segments) {
      if (segment.starts === null) segment.next = this.matchesIn(textOf(segment));
    }
  }

  private matchesIn(text: string): readonly number[] {
    if (this.state.query === '') return NO_MATCHES;
    const pattern = this.pattern();
    let starts: number[] | null = null;
    let match: RegExpExecArray | null;
    while ((match = pattern.exec(text)) !== null) (starts ??= []).push(match.index);
    return starts ?? NO_MATCHES;
  }

  private pattern(): RegExp {
    return new RegExp(escapeRegExp(this.state.query), this.state.matchCase ? 'g' : 'gi');
  }

  /** Shows the matches found, numbering them in document order. */
  /** The marked segment that holds match `n`, if any. */
  private segmentOf(n: number): Segment | null {
    const marked = this.marked;
    let low = 0;
    let high = marked.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (marked[middle].first + marked[middle].marks.length <= n) low = middle + 1;
      else high = middle;
    }
    const segment = marked[low];
    return segment !== undefined && segment.first <= n ? segment : null;
  }

  /** Shows the matches found, numbering them in document order. Segments left out of `visit`
   *  are those without matches before and after. */
  private apply(visit: readonly Segment[]): void {
    const length = this.state.query.length;
    const marked: Segment[] = [];
    const matched: Segment[] = [];
    let n = 1;
    for (const segment of visit) {
      const starts = segment.next ?? segment.starts ?? NO_MATCHES;
      segment.next = null;
      if (starts.length === 0 && (segment.starts === null || segment.starts.length === 0)) {
        segment.starts = starts;
        continue;
      }
      if (segment.original !== null) {
        if (
          !sameStarts(segment.starts, starts) ||
          (starts.length > 0 && segment.length !== length)
        ) {
          this.rebuild(segment, starts, length, n);
        } else if (segment.first !== n) {
          renumber(segment, n);
        }
        this.restyle(segment, n);
        if (segment.marks.length > 0) marked.push(segment);
      }
      if (starts.length > 0) matched.push(segment);
      segment.starts = starts;
      segment.length = length;
      segment.first = n;
      n += starts.length;
    }
    this.count = n - 1;
    this.marked = marked;
    this.matched = matched;
  }

  private rebuild(
    segment: Segment,
    starts: readonly number[],
    length: number,
    first: number,
  ): void {
    if (starts.length === 0) {
      this.unmark(segment);
      return;
    }
    const original = segment.original as Text;
    const text = original.data;
    const document = original.ownerDocument;
    const fragment = document.createDocumentFragment();
    const pieces: Node[] = [];
    const marks: HTMLElement[] = [];
    const add = (node: Node) => {
      pieces.push(node);
      fragment.appendChild(node);
    };
    let copied = 0;
    starts.forEach((start, i) => {
      if (start > copied) add(document.createTextNode(text.slice(copied, start)));
      const mark = this.otherTemplate.cloneNode(false) as HTMLElement;
      mark.setAttribute('data-search', String(first + i));
      mark.textContent = text.slice(start, start + length);
      marks.push(mark);
      add(mark);
      copied = start + length;
    });
    if (copied < text.length) add(document.createTextNode(text.slice(copied)));
    if (segment.pieces === null) original.parentNode?.replaceChild(fragment, original);
    else this.replacePieces(segment, fragment);
    for (const piece of pieces) this.owner.set(piece, segment);
    segment.pieces = pieces;
    segment.marks = marks;
    segment.current = -1;
  }

  /** Puts the original text node back where the segment's pieces stand. */
  private unmark(segment: Segment): void {
    if (segment.pieces !== null) this.replacePieces(segment, segment.original as Text);
    segment.pieces = null;
    segment.marks = [];
    segment.current = -1;
  }

  private replacePieces(segment: Segment, replacement: Node): void {
    const pieces = segment.pieces as Node[];
    const standing = pieces.find((piece) => piece.parentNode !== null);
    standing?.parentNode?.insertBefore(replacement, standing);
    for (const piece of pieces) {
      this.owner.delete(piece);
      piece.parentNode?.removeChild(piece);
    }
  }

  private restyle(segment: Segment, first: number): void {
    const index = this.state.currentMatch - first;
    const current = index >= 0 && index < segment.marks.length ? index : -1;
    if (current === segment.current) return;
    if (segment.current >= 0) segment.marks[segment.current].setAttribute('style', OTHER_STYLE);
    if (current >= 0) segment.marks[current].setAttribute('style', CURRENT_STYLE);
    segment.current = current;
  }
}

/** Whether every match of `next` lies in text that holds a match of `previous`. */
function narrows(previous: SearchState, next: SearchState): boolean {
  return (
    previous.query !== '' &&
    next.query.startsWith(previous.query) &&
    previous.matchCase === next.matchCase
  );
}

function newSegment(original: Text | null, drawing: Element | null, text: string | null): Segment {
  return {
    original,
    drawing,
    text,
    pieces: null,
    marks: [],
    starts: null,
    length: 0,
    next: null,
    first: 0,
    current: -1,
  };
}

function markTemplate(document: Document, style: string): HTMLElement {
  const mark = document.createElement('mark');
  // Attributes in the order the string marking writes them.
  mark.setAttribute('data-search', '0');
  mark.setAttribute('style', style);
  return mark;
}

function renumber(segment: Segment, first: number): void {
  segment.marks.forEach((mark, i) => mark.setAttribute('data-search', String(first + i)));
}

function textOf(segment: Segment): string {
  return segment.text ?? (segment.original as Text).data;
}

function anchorOf(segment: Segment): Node {
  return segment.pieces?.[0] ?? segment.original ?? (segment.drawing as Element);
}

function joinTexts(segments: Segment[]): { text: string; offsets: number[] } {
  const texts: string[] = [];
  const offsets: number[] = [];
  let offset = 0;
  for (const segment of segments) {
    const text = textOf(segment);
    texts.push(text);
    offsets.push(offset);
    offset += text.length + 1;
  }
  offsets.push(Infinity);
  return { text: texts.join(SEPARATOR), offsets };
}

function sameStarts(a: readonly number[] | null, b: readonly number[]): boolean {
  if (a === b) return true;
  if (a === null || a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** Visits the subtree in document order; `visit` returns whether to enter a node's children. */
function forEachNode(top: Node, visit: (node: Node) => boolean): void {
  let node: Node | null = top;
  while (node !== null) {
    if (visit(node) && node.firstChild !== null) {
      node = node.firstChild;
      continue;
    }
    while (node !== top && node.nextSibling === null) node = node.parentNode as Node;
    if (node === top) return;
    node = node.nextSibling;
  }
}

// The blocks that the diagram and chart drawing puts in place of a source block, and the
// source each keeps: drawings in an attribute, error blocks after their "Source:" line.
const ERROR_SOURCE = '\n\nSource:\n';
const DRAWN = '[data-mermaid-rendered], [data-vega-rendered]';

function drawnSource(element: Element): string | null {
  const diagram = element.hasAttribute('data-mermaid-rendered');
  if (!diagram && !element.hasAttribute('data-vega-rendered')) return null;
  const kept = element.getAttribute(diagram ? 'data-mermaid-source' : 'data-vega-source');
  if (kept !== null) return kept;
  const text = element.textContent ?? '';
  const at = text.indexOf(ERROR_SOURCE);
  return at === -1 ? '' : text.slice(at + ERROR_SOURCE.length);
}
