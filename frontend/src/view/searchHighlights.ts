// Keeps the in-document search marks in the live content of a container.
//
// Every text node of the content is a segment that remembers its own text and the offsets of
// its matches. Between keystrokes the texts are joined, a few thousand segments to a string, so
// that a keystroke only runs its search over those strings to find the matches and their count
// at once (joining a long document's texts takes longer than the search itself); the marks
// are then put in in slices of a few milliseconds, those of the current match within the call,
// then outwards from it in document order, so the page's thread never stalls however many
// matches there are. A newer call takes over what an older one left unfinished. The index of
// the text nodes is built in slices too, and content inserted or removed later (watched through
// a mutation observer) is indexed alone, the marks after it renumbered in place. The marks are
// those the string marking writes: a match never crosses an element boundary, the text is
// searched as the reader sees it, the matches are numbered in document order.
//
// A drawn diagram, chart or their error block stands for its source text: its matches are
// counted and numbered as when the source block stood there, but nothing in it is marked, so
// the count and numbering do not depend on whether the drawing has happened yet.
import { escapeRegExp, markStyle } from './searchMarking';

export interface SearchState {
  query: string;
  matchCase: boolean;
  currentMatch: number;
}

const CURRENT_STYLE = markStyle(true);
const OTHER_STYLE = markStyle(false);

// Joins the segments' texts for one search over all of them; a query without it cannot match
// across two segments.
const SEPARATOR = '\u0000';

const NO_MATCHES: readonly number[] = Object.freeze([]);

// The longest piece of work between two turns of the page's event loop, and the part of it a
// call takes. A call's marks are laid out and painted in the frame right after the caller's
// task, on top of the search itself: on a long document, four milliseconds of marks made that
// frame 11-21 ms, one made it 8-10, and the slices right after bring the rest near the match.
const SLICE_MS = 8;
const CALL_SLICE_MS = 1;
// An element with more children than this is indexed child by child, so that no slice has to
// walk a long list or table whole.
const SPLIT_CHILDREN = 16;
// Segments skipped between two looks at the clock.
const CLOCK_EVERY = 64;
// Segments whose texts are joined into one string: a millisecond or two of work.
const JOINED_SEGMENTS = 2048;

interface Segment {
  /** The text node as the document has it (kept whole; out of the page while marked). */
  readonly original: Text | null;
  /** A drawing that stands for its source text, which is searched but never marked. */
  readonly drawing: Element | null;
  /** The text searched: the text node's as indexed (the content's text nodes are replaced,
   *  never edited), or the drawing's source. */
  readonly text: string;
  /** The nodes standing in the original's place while it holds marks. */
  pieces: Node[] | null;
  marks: readonly HTMLElement[];
  /** `NOTHING_SHOWN` until marks of it are first shown: a long document has a segment for each
   *  of its hundreds of thousands of text nodes, and few of them ever hold marks. */
  match: Match;
  /** The matches of the search `search`: `wantCount` offsets in that search's `starts` from
   *  `wantAt` on, the first numbered `wantFirst`; none when `search` is an older search than
   *  the latest. On the segment itself, not in a record made for it: the first key of a search
   *  on a long document matches tens of thousands of segments, and making a record for each
   *  doubled the search (in the engine's shell, on segments like the 1 MB document's, 30-33 ms
   *  against 17). */
  wantAt: number;
  wantCount: number;
  wantFirst: number;
  search: number;
}

/** What the page shows of a segment: the offsets marked, their length, the number of the first
 *  mark and the index of the one styled as current (or -1); `shownSearch` is the search whose
 *  matches they are, if they are all of them. */
interface Match {
  shown: readonly number[];
  length: number;
  first: number;
  current: number;
  shownSearch: number;
}

export class SearchHighlights {
  private readonly root: HTMLElement;
  private readonly observer: MutationObserver;
  private pending: MutationRecord[] = [];
  private segments: Segment[] = [];
  /** The segments with matches of the latest search, drawings included, in document order. */
  private matched: Segment[] = [];
  /** The segments showing marks. */
  private readonly marked = new Set<Segment>();
  /** The segment whose mark is styled as current, if any. */
  private styled: Segment | null = null;
  /** The segment of each indexed text node, drawing and piece. */
  private owner = new Owners();
  /** Where the latest run of new segments ended in `segments` (it may have moved since). */
  private insertedUpTo = 0;
  /** The joined texts of `segments`, entry i those from i * JOINED_SEGMENTS on; only the first
   *  segments' while the others are still to be joined. */
  private joined: JoinedTexts[] = [];
  private pattern: RegExp | null = null;
  /** The offsets of the latest search's matches, each matched segment's in a row: a keystroke
   *  on a long document finds tens of thousands, and arrays of them in the page's heap, which
   *  holds a wrapper for every text node, made it collect garbage for longer than the search
   *  took. */
  private readonly starts = new Offsets();
  private state: SearchState = { query: '', matchCase: false, currentMatch: 0 };
  private searchId = 0;
  private count = 0;
  private readonly unindexed = new Unindexed();
  /** The first entry of `matched` whose numbers are to be worked out again. */
  private renumberFrom = Infinity;
  /** Segments to show as they should: `segments` is walked outwards from the current match,
   *  below `low` and from `high` on. */
  private low = -1;
  private high = 0;
  private restartWalk = false;
  private waiting: ((count: number) => void)[] = [];
  private readonly slices: SliceScheduler;
  private readonly otherTemplate: HTMLElement;

  constructor(root: HTMLElement) {
    this.root = root;
    this.otherTemplate = markTemplate(root.ownerDocument, OTHER_STYLE);
    this.observer = new MutationObserver((records) => {
      for (const record of records) this.pending.push(record);
      // With no search on, the index follows the content by itself: nothing shows, and the
      // next keystroke finds it built.
      if (this.state.query === '') this.slices.request();
    });
    this.observer.observe(root, { childList: true, subtree: true });
    this.slices = new SliceScheduler(() => this.slice());
    this.unindexed.push(root);
    this.slices.request();
  }

  /** Marks every match of the state's query in root's text; returns the match count. The
   *  current match's mark is in when this returns (once the index is built); the other marks
   *  follow in later slices, see `settled`. */
  update(state: SearchState): number {
    const deadline = performance.now() + CALL_SLICE_MS;
    const changed = this.absorbChanges();
    const searchChanged =
      state.query !== this.state.query || state.matchCase !== this.state.matchCase;
    const previous = this.state;
    const wasSettled = this.isSettled();
    this.state = { ...state };
    if (searchChanged) {
      // Only text that matched the shorter query can match the longer one.
      const narrowed = !changed && narrows(previous, state);
      this.search(narrowed ? this.matched : this.segments);
    }
    this.index(deadline);
    this.show(deadline, searchChanged || changed || !wasSettled);
    return this.count;
  }

  /** root's content changed (nodes added, removed or replaced, possibly mid-document): re-applies
   *  the last state to it; returns the new count. Work is proportional to what changed. */
  contentChanged(): number {
    // With no search on, the index follows the content in later slices by itself: a long
    // document's re-render does none of that work in the task that shows it.
    if (this.state.query === '') return this.count;
    const deadline = performance.now() + CALL_SLICE_MS;
    if (!this.absorbChanges()) return this.count;
    this.index(deadline);
    this.show(deadline, true);
    return this.count;
  }

  /** Removes every mark, leaving the text nodes as they were (merged back), in slices. */
  clear(): void {
    this.update({ query: '', matchCase: this.state.matchCase, currentMatch: 0 });
  }

  /** Resolves with the count once the index is built and every mark of the latest state is in;
   *  a newer call before then postpones it to that call's state. */
  settled(): Promise<number> {
    if (this.isSettled()) return Promise.resolve(this.count);
    return new Promise((resolve) => this.waiting.push(resolve));
  }

  /** Stops watching the content and drops the work left; the marks stay as they are. */
  dispose(): void {
    this.observer.disconnect();
    this.slices.close();
    this.unindexed.clear();
    this.low = -1;
    this.high = this.segments.length;
    this.finish();
  }

  private isSettled(): boolean {
    return this.unindexed.size === 0 && this.low < 0 && this.high >= this.segments.length;
  }

  /** One slice of the work left, between turns of the event loop. */
  private slice(): void {
    const start = performance.now();
    const deadline = start + SLICE_MS;
    if (this.state.query === '') this.absorbChanges();
    else this.pending.push(...this.observer.takeRecords());
    const walking = this.low >= 0 || this.high < this.segments.length;
    // Half of a slice for the index while marks wait, so neither waits for the other. While the
    // index grows, a quarter is left to join its full stretches as it goes: a key pressed before
    // the index was done joined every segment's text at once (on the 5 MB document, some 700
    // stretches of a millisecond or two each).
    const indexing = this.unindexed.size > 0;
    this.index(start + (walking ? SLICE_MS / 2 : indexing ? (SLICE_MS * 3) / 4 : SLICE_MS));
    this.settleNumbers();
    if (this.restartWalk) this.startWalk();
    this.walk(deadline);
    this.joinAhead(deadline, this.unindexed.size > 0);
    this.finish();
  }

  /** The numbers, then the current match's marks, then those near it within the deadline. */
  private show(deadline: number, targetsChanged: boolean): void {
    this.settleNumbers();
    if (targetsChanged) this.restartWalk = true;
    if (this.restartWalk) this.startWalk();
    const n = this.state.currentMatch;
    const target = this.holderOf(n);
    if (target !== null) this.bring(target);
    if (this.styled !== null && this.styled !== target) this.bring(this.styled);
    if (targetsChanged) {
      // A mark numbered n by an older state would be found before the current one.
      const stale: Segment[] = [];
      for (const segment of this.marked) {
        if (
          segment !== target &&
          segment.match.first <= n &&
          n < segment.match.first + segment.marks.length
        )
          stale.push(segment);
      }
      for (const segment of stale) this.bring(segment);
    }
    // No current match among the matches (none yet, or beyond the count): the caller is about
    // to pick one, and the marks near it are the ones to put in first.
    if (target !== null) this.walk(deadline);
    this.finish();
  }

  private finish(): void {
    // Our own changes to the content are not news.
    this.observer.takeRecords();
    if (this.isSettled()) {
      const waiting = this.waiting;
      this.waiting = [];
      for (const resolve of waiting) resolve(this.count);
    }
    if (!this.isSettled() || !this.joinedWhole()) this.slices.request();
  }

  /** Brings the index in line with the content's changes since the last call. */
  private absorbChanges(): boolean {
    const records = this.pending.concat(this.observer.takeRecords());
    this.pending = [];
    if (records.length === 0) return false;
    if (this.allGone()) {
      // The whole content went (another tab's document, an emptied file): forgotten at once,
      // where going over its removed nodes one by one took 560 ms on the 1 MB document.
      this.forgetAll();
      return true;
    }
    const gone = new Set<Segment>();
    for (const record of records) {
      for (const node of record.removedNodes) this.collectSegments(node, gone);
    }
    const later: Node[] = [];
    if (gone.size > 0) {
      for (const segment of gone) {
        this.release(segment);
        // Moved rather than removed: indexed again where it now stands.
        const node = segment.original ?? segment.drawing;
        if (node !== null && this.root.contains(node)) later.push(node);
      }
      this.dropJoinedFrom(takeOut(this.segments, gone));
      if (takeOut(this.matched, gone) >= 0) this.renumberFrom = 0;
    }
    // Content put in at the end goes after everything waiting, in document order: a long
    // document going in part after part is then indexed in order, each run after the last,
    // where indexing each new part first put every run of the part before it in the middle of
    // hundreds of thousands of segments. Other content goes before what was waiting, last
    // pushed first.
    const appended: Node[] = [];
    for (const record of records) {
      const atEnd = record.target === this.root && record.nextSibling === null;
      for (const node of record.addedNodes) (atEnd ? appended : later).push(node);
    }
    for (let i = later.length - 1; i >= 0; i--) this.unindexed.push(later[i]);
    this.unindexed.pushUnder(appended);
    this.restartWalk = true;
    return true;
  }

  /** Whether no indexed segment is in the page any more (so none is in the content). */
  private allGone(): boolean {
    if (this.segments.length === 0 || !this.root.isConnected) return false;
    for (const segment of this.segments) {
      // A marked segment's text node is out of the page: its pieces stand for it.
      if (segment.drawing?.isConnected || segment.original?.isConnected) return false;
      if (segment.pieces?.some((piece) => piece.isConnected)) return false;
    }
    return true;
  }

  /** Drops every segment, and indexes what the content holds now from the start. */
  private forgetAll(): void {
    this.segments = [];
    this.matched = [];
    this.marked.clear();
    this.styled = null;
    this.owner = new Owners();
    this.joined = [];
    this.starts.clear();
    this.renumberFrom = 0;
    this.low = -1;
    this.high = 0;
    this.unindexed.clear();
    this.unindexed.push(this.root);
    this.restartWalk = true;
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
    this.unmark(segment);
    this.owner.delete(segment.original as Text);
  }

  /** Whether an ancestor takes the node's place in the index: a drawing, searched as its
   *  source, or a subtree still to index, whose own scan takes the node in. */
  private standsInAncestor(node: Node): boolean {
    for (let p = node.parentNode; p !== null; p = p.parentNode) {
      if (this.unindexed.has(p)) return true;
      if (p === this.root) return false;
      if (p.nodeType === Node.ELEMENT_NODE && drawnSource(p as Element) !== null) return true;
    }
    return false;
  }

  /** Indexes waiting subtrees until the deadline, searching them for the latest query; one at
   *  least, so that a small change is whole in the call that reports it. */
  private index(deadline: number): void {
    const unindexed = this.unindexed;
    let scanned = false;
    while (unindexed.size > 0 && (!scanned || performance.now() < deadline)) {
      const node = unindexed.pop();
      if (node === null) continue;
      if (node !== this.root && (!this.root.contains(node) || this.standsInAncestor(node))) {
        continue;
      }
      if (node.nodeType === Node.ELEMENT_NODE && this.splits(node as Element)) {
        const children = node.childNodes;
        for (let i = children.length - 1; i >= 0; i--) unindexed.push(children[i]);
        continue;
      }
      scanned = true;
      const run = this.scan(node);
      if (run.length > 0) this.searchRun(run, this.insertRun(run));
    }
  }

  private splits(element: Element): boolean {
    if (element === this.root) return true;
    return element.childNodes.length > SPLIT_CHILDREN && drawnSource(element) === null;
  }

  /** The new segments of a subtree, in document order; indexed ones are left out. */
  private scan(top: Node): Segment[] {
    if (this.owner.has(top)) return [];
    if (top.nodeType === Node.TEXT_NODE) return [this.textSegment(top as Text)];
    if (top.nodeType !== Node.ELEMENT_NODE) return [];
    const element = top as Element;
    const source = drawnSource(element);
    if (source !== null) return [this.indexed(newSegment(null, element, source), element)];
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
    return this.indexed(newSegment(text, null, text.data), text);
  }

  private addDrawing(run: Segment[], drawing: Element): void {
    if (this.owner.has(drawing)) return;
    run.push(this.indexed(newSegment(null, drawing, drawnSource(drawing) ?? ''), drawing));
  }

  private indexed(segment: Segment, node: Node): Segment {
    this.owner.set(node, segment);
    return segment;
  }

  /** Puts a run of new segments, contiguous in the document, at its place among the others;
   *  returns whether it went last. */
  private insertRun(run: Segment[]): boolean {
    const segments = this.segments;
    const at = this.placeOf(anchorOf(run[0]));
    this.dropJoinedFrom(at);
    this.insertedUpTo = at + run.length;
    if (at === segments.length) {
      for (const segment of run) segments.push(segment);
      return true;
    }
    segments.splice(at, 0, ...run);
    // The walk's positions moved.
    this.restartWalk = true;
    return false;
  }

  /** Where a new segment at `node` goes in `segments`: after the last indexed one before it in
   *  the document, found by walking back from it, which reaches indexed text within a few
   *  nodes; comparing document positions went through every block of a long document that lay
   *  between the two, for milliseconds a comparison. */
  private placeOf(node: Node): number {
    const preceding = this.precedingSegment(node);
    if (preceding === null) return 0;
    // The walk indexes a stretch run after run: each goes where the one before it ended. Looked
    // for from the end, that place cost a pass over every segment after it for each run, which
    // made indexing the 5 MB document's middle quadratic (content after it went in first).
    if (this.segments[this.insertedUpTo - 1] === preceding) return this.insertedUpTo;
    const index = this.segments.lastIndexOf(preceding);
    if (index >= 0) return index + 1;
    const follows = (segment: Segment) =>
      (anchorOf(segment).compareDocumentPosition(node) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
    return lowerBound(this.segments, follows);
  }

  /** The segment of the last indexed node before `node` in document order, if any. */
  private precedingSegment(node: Node): Segment | null {
    let current: Node | null = node;
    while (current !== null && current !== this.root) {
      let previous: Node | null = current.previousSibling;
      if (previous === null) {
        current = current.parentNode;
        continue;
      }
      // Into the previous subtree from its end; an indexed element (a drawing, a mark) is
      // found before its own content. A subtree still to index holds nothing indexed: walking
      // through it node by node took up to 17 ms when a part of the 1 MB document went in
      // while the part before it was still being indexed.
      for (;;) {
        const segment = this.owner.get(previous);
        if (segment !== undefined) return segment;
        if (previous.lastChild === null || this.unindexed.has(previous)) break;
        previous = previous.lastChild;
      }
      current = previous;
    }
    return null;
  }

  /** Finds the matches of newly indexed segments and puts those with any among the matched. */
  private searchRun(run: Segment[], last: boolean): void {
    if (this.state.query === '') return;
    const found: Segment[] = [];
    for (const segment of run) if (this.searchText(segment)) found.push(segment);
    if (found.length === 0) return;
    const matched = this.matched;
    const first = anchorOf(found[0]);
    const at = last
      ? matched.length
      : lowerBound(
          matched,
          (segment) =>
            (anchorOf(segment).compareDocumentPosition(first) &
              Node.DOCUMENT_POSITION_FOLLOWING) !==
            0,
        );
    matched.splice(at, 0, ...found);
    this.renumberFrom = Math.min(this.renumberFrom, at);
  }

  /** Finds the matches of the given segments (all those that can match), in one search over
   *  their joined texts. */
  private search(candidates: Segment[]): void {
    this.searchId++;
    this.matched = [];
    this.renumberFrom = 0;
    this.starts.clear();
    const { query, matchCase } = this.state;
    this.pattern = query === '' ? null : new RegExp(escapeRegExp(query), matchCase ? 'g' : 'gi');
    if (query === '') return;
    const matched = this.matched;
    // The few texts left after a narrowing keystroke are searched one by one, the whole
    // content in its joined texts.
    if (query.includes(SEPARATOR) || candidates !== this.segments) {
      for (const segment of candidates) if (this.searchText(segment)) matched.push(segment);
      return;
    }
    this.joinAhead(Infinity);
    for (const texts of this.joined) this.searchJoined(texts);
  }

  /** Notes the matches in the joined texts for their segments, and puts those among the
   *  matched. */
  private searchJoined(joined: JoinedTexts): void {
    const pattern = this.pattern as RegExp;
    const length = this.state.query.length;
    const { text, offsets, first } = joined;
    const starts = this.starts;
    pattern.lastIndex = 0;
    let k = -1;
    let segment: Segment | null = null;
    // A match of the escaped query covers one unit per unit of the query, so its start is
    // known without the match object.
    while (pattern.test(text)) {
      const at = pattern.lastIndex - length;
      if (k < 0 || offsets[k + 1] <= at) {
        while (offsets[k + 1] <= at) k++;
        segment = this.segments[first + k];
        this.wants(segment, starts.length, 0);
        this.matched.push(segment);
      }
      starts.push(at - offsets[k]);
      (segment as Segment).wantCount++;
    }
  }

  /** Notes the matches in the segment's text; returns whether it has any. */
  private searchText(segment: Segment): boolean {
    const pattern = this.pattern;
    if (pattern === null) return false;
    const length = this.state.query.length;
    const starts = this.starts;
    const at = starts.length;
    pattern.lastIndex = 0;
    while (pattern.test(segment.text)) starts.push(pattern.lastIndex - length);
    if (starts.length === at) return false;
    this.wants(segment, at, starts.length - at);
    return true;
  }

  private wants(segment: Segment, at: number, count: number): void {
    segment.wantAt = at;
    segment.wantCount = count;
    segment.search = this.searchId;
  }

  /**
   * Joins the texts of the segments not joined yet, until the deadline; `whole`, only stretches
   * of the full length (more segments are still to come after the last).
   */
  private joinAhead(deadline: number, whole = false): void {
    const joined = this.joined;
    const total = this.segments.length;
    for (let from = joined.length * JOINED_SEGMENTS; from < total; from += JOINED_SEGMENTS) {
      if (performance.now() >= deadline || (whole && from + JOINED_SEGMENTS > total)) return;
      joined.push(joinTexts(this.segments, from, Math.min(total, from + JOINED_SEGMENTS)));
    }
  }

  private joinedWhole(): boolean {
    return this.joined.length * JOINED_SEGMENTS >= this.segments.length;
  }

  /** Forgets the joined texts from the segment at `index` on. */
  private dropJoinedFrom(index: number): void {
    if (index < 0) return;
    const kept = Math.floor(index / JOINED_SEGMENTS);
    if (this.joined.length > kept) this.joined.length = kept;
  }

  /** Numbers the matched segments in document order from the first that changed. */
  private settleNumbers(): void {
    const matched = this.matched;
    const from = this.renumberFrom;
    if (from >= matched.length) {
      if (from !== Infinity) this.count = countOf(matched);
      this.renumberFrom = Infinity;
      return;
    }
    let n = from === 0 ? 1 : matched[from - 1].wantFirst + matched[from - 1].wantCount;
    for (let i = from; i < matched.length; i++) {
      const segment = matched[i];
      // Marks already shown with other numbers may lie where the walk has been.
      if (segment.wantFirst !== n && segment.marks.length > 0) this.restartWalk = true;
      segment.wantFirst = n;
      n += segment.wantCount;
    }
    this.count = n - 1;
    this.renumberFrom = Infinity;
  }

  /** The matched segment holding match `n`, if any. */
  private holderOf(n: number): Segment | null {
    const matched = this.matched;
    const at = lowerBound(matched, (segment) => segment.wantFirst + segment.wantCount <= n);
    const segment = matched[at];
    return segment !== undefined && segment.wantFirst <= n ? segment : null;
  }

  /** Starts the walk over every segment at the current match's. */
  private startWalk(): void {
    this.restartWalk = false;
    if (this.state.query === '' && this.marked.size === 0) {
      // Nothing is to show and nothing to take away: after each change of a long document the
      // walk went over its quarter million segments in slices that held back the next frame.
      this.low = -1;
      this.high = this.segments.length;
      return;
    }
    const holder = this.holderOf(this.state.currentMatch);
    const at = holder === null ? 0 : Math.max(0, this.segments.indexOf(holder));
    this.low = at - 1;
    this.high = at;
  }

  /** Shows segments outwards from the walk's start until the deadline. */
  private walk(deadline: number): void {
    const segments = this.segments;
    let skipped = 0;
    while (this.low >= 0 || this.high < segments.length) {
      if (++skipped === CLOCK_EVERY) {
        skipped = 0;
        if (performance.now() >= deadline) return;
      }
      if (this.high < segments.length && this.bring(segments[this.high++]))
        skipped = CLOCK_EVERY - 1;
      if (this.low >= 0 && this.bring(segments[this.low--])) skipped = CLOCK_EVERY - 1;
    }
  }

  /** Makes the segment show the latest state; returns whether that changed the page. */
  private bring(segment: Segment): boolean {
    if (segment.original === null) return false;
    const search = this.searchId;
    if (segment.search !== search) {
      if (segment.marks.length === 0) return false;
      this.unmark(segment);
      return true;
    }
    const length = this.state.query.length;
    const first = segment.wantFirst;
    let changed = false;
    let match = segment.match;
    if (match.shownSearch !== search || match.length !== length || match.first !== first) {
      if (match === NOTHING_SHOWN) match = segment.match = nothingShown();
      const { wantAt, wantCount } = segment;
      if (match.length !== length || !sameStarts(match.shown, this.starts, wantAt, wantCount)) {
        match.shown = this.starts.copy(wantAt, wantCount);
        this.rebuild(segment, length, first);
      } else if (match.first !== first) {
        renumber(segment, first);
      }
      match.shownSearch = search;
      match.length = length;
      match.first = first;
      changed = true;
    }
    return this.restyle(segment) || changed;
  }

  /** Puts in the marks of the segment's `shown` offsets. */
  private rebuild(segment: Segment, length: number, first: number): void {
    const original = segment.original as Text;
    const text = segment.text;
    const document = original.ownerDocument;
    const fragment = document.createDocumentFragment();
    const pieces: Node[] = [];
    const marks: HTMLElement[] = [];
    const add = (node: Node) => {
      pieces.push(node);
      fragment.appendChild(node);
    };
    let copied = 0;
    segment.match.shown.forEach((start, i) => {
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
    // A subtree indexed later may hold these marks; their text is this segment's.
    for (const mark of marks) this.owner.set(mark.firstChild as Text, segment);
    segment.pieces = pieces;
    segment.marks = marks;
    segment.match.current = -1;
    if (this.styled === segment) this.styled = null;
    this.marked.add(segment);
  }

  /** Puts the original text node back where the segment's pieces stand. */
  private unmark(segment: Segment): void {
    if (segment.pieces !== null) this.replacePieces(segment, segment.original as Text);
    segment.pieces = null;
    segment.marks = NO_MARKS;
    if (this.styled === segment) this.styled = null;
    this.marked.delete(segment);
    if (segment.match === NOTHING_SHOWN) return;
    segment.match.shown = NO_MATCHES;
    segment.match.shownSearch = -1;
    segment.match.current = -1;
  }

  private replacePieces(segment: Segment, replacement: Node): void {
    const pieces = segment.pieces as Node[];
    const standing = pieces.find((piece) => piece.parentNode !== null);
    standing?.parentNode?.insertBefore(replacement, standing);
    for (const piece of pieces) {
      this.owner.delete(piece);
      if (piece.firstChild !== null) this.owner.delete(piece.firstChild);
      piece.parentNode?.removeChild(piece);
    }
  }

  /** Styles the segment's current mark, if it holds the current match; one mark at a time. */
  private restyle(segment: Segment): boolean {
    const match = segment.match;
    const index = this.state.currentMatch - match.first;
    const current = index >= 0 && index < segment.marks.length ? index : -1;
    if (current === match.current) return false;
    if (match.current >= 0) segment.marks[match.current].setAttribute('style', OTHER_STYLE);
    if (current >= 0) {
      const styled = this.styled;
      if (styled !== null && styled !== segment && styled.match.current >= 0) {
        styled.marks[styled.match.current].setAttribute('style', OTHER_STYLE);
        styled.match.current = -1;
      }
      segment.marks[current].setAttribute('style', CURRENT_STYLE);
      this.styled = segment;
    }
    match.current = current;
    return true;
  }
}

/** Runs the work in tasks of its own, promptly: a message to itself is not throttled as a
 *  chain of zero timeouts is. */
class SliceScheduler {
  private requested = false;
  private closed = false;
  private readonly channel: MessageChannel | null;

  constructor(private readonly run: () => void) {
    this.channel = typeof MessageChannel === 'undefined' ? null : new MessageChannel();
    if (this.channel !== null) {
      this.channel.port1.onmessage = () => this.fire();
      // Outside a page (tests), pending work must not keep the process alive.
      (this.channel.port1 as MessagePort & { unref?: () => void }).unref?.();
    }
  }

  request(): void {
    if (this.requested || this.closed) return;
    this.requested = true;
    if (this.channel !== null) this.channel.port2.postMessage(null);
    else setTimeout(() => this.fire(), 0);
  }

  close(): void {
    this.closed = true;
    this.channel?.port1.close();
  }

  private fire(): void {
    this.requested = false;
    if (!this.closed) this.run();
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

/**
 * Takes the members of `gone` out of `items`, in place, and gives the index of the first of them
 * (-1 when none was there). A stretch of the content that went is one run of the segments: that
 * run is found and cut out natively, where filtering the 1 MB document's quarter million
 * segments took 20–40 ms on every change of the file (and copying the 5 MB document's whole
 * list, 30 ms).
 */
export function takeOut<T>(items: T[], gone: ReadonlySet<T>): number {
  const [member] = gone;
  const at = member === undefined ? -1 : items.indexOf(member);
  if (at >= 0) {
    let from = at;
    while (from > 0 && gone.has(items[from - 1])) from--;
    let to = at + 1;
    while (to < items.length && gone.has(items[to])) to++;
    if (to - from === gone.size) {
      items.splice(from, to - from);
      return from;
    }
  }
  // Scattered, or not all of them among the items.
  let first = -1;
  let kept = 0;
  for (let i = 0; i < items.length; i++) {
    if (!gone.has(items[i])) items[kept++] = items[i];
    else if (first < 0) first = i;
  }
  items.length = kept;
  return first;
}

/**
 * Subtrees still to index, the next on top. None holds an indexed node: a node that goes in
 * inside one of them is left to that subtree's scan. A node can wait twice (put in at the end
 * of the content, and in its parent's children when the parent is split): the first time it
 * is taken counts.
 */
class Unindexed {
  private stack: Node[] = [];
  private readonly members = new Set<Node>();

  get size(): number {
    return this.stack.length;
  }

  push(node: Node): void {
    this.stack.push(node);
    this.members.add(node);
  }

  /** Puts `nodes`, in document order, under all that waits. */
  pushUnder(nodes: Node[]): void {
    if (nodes.length === 0) return;
    for (const node of nodes) this.members.add(node);
    this.stack = [...nodes].reverse().concat(this.stack);
  }

  /** The next node, or null for one taken already. */
  pop(): Node | null {
    const node = this.stack.pop() as Node;
    return this.members.delete(node) ? node : null;
  }

  has(node: Node): boolean {
    return this.members.has(node);
  }

  clear(): void {
    this.stack.length = 0;
    this.members.clear();
  }
}

type Owned = Node & Record<symbol, Segment | undefined>;

/**
 * Which segment a node belongs to, kept on the node itself under a key of its own. A WeakMap of
 * the 1 MB document's quarter million text nodes stalled the page whenever its table grew, for
 * 50–120 ms in one call at a quarter and half a million entries, in the index's slices and in
 * a keystroke's marking alike.
 */
class Owners {
  private readonly key = Symbol('segment');

  get(node: Node): Segment | undefined {
    return (node as Owned)[this.key];
  }

  has(node: Node): boolean {
    return (node as Owned)[this.key] !== undefined;
  }

  set(node: Node, segment: Segment): void {
    (node as Owned)[this.key] = segment;
  }

  // Left in place as undefined: deleting a property makes the engine's later reads of the
  // node's properties slower.
  delete(node: Node): void {
    if ((node as Owned)[this.key] !== undefined) (node as Owned)[this.key] = undefined;
  }
}

const NO_MARKS: readonly HTMLElement[] = Object.freeze([]);

function nothingShown(): Match {
  return { shown: NO_MATCHES, length: 0, first: 0, current: -1, shownSearch: -1 };
}

/** What a segment whose marks were never shown shows: shared, and never written. */
const NOTHING_SHOWN: Match = Object.freeze(nothingShown());

function newSegment(original: Text | null, drawing: Element | null, text: string): Segment {
  return {
    original,
    drawing,
    text,
    pieces: null,
    marks: NO_MARKS,
    match: NOTHING_SHOWN,
    wantAt: 0,
    wantCount: 0,
    wantFirst: 0,
    search: -1,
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

function countOf(matched: Segment[]): number {
  const last = matched[matched.length - 1];
  return last === undefined ? 0 : last.wantFirst + last.wantCount - 1;
}

/** The first index whose entry `before` is false for; `before` holds for a prefix. */
function lowerBound<T>(items: readonly T[], before: (item: T) => boolean): number {
  let low = 0;
  let high = items.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (before(items[middle])) low = middle + 1;
    else high = middle;
  }
  return low;
}

function anchorOf(segment: Segment): Node {
  return segment.pieces?.[0] ?? segment.original ?? (segment.drawing as Element);
}

/** The texts of segments [from, to), joined, and where each starts in the joined text. */
interface JoinedTexts {
  readonly first: number;
  readonly text: string;
  /** One per segment, then Infinity. */
  readonly offsets: number[];
}

function joinTexts(segments: Segment[], from: number, to: number): JoinedTexts {
  const texts: string[] = [];
  const offsets: number[] = [];
  let offset = 0;
  for (let i = from; i < to; i++) {
    const text = segments[i].text;
    texts.push(text);
    offsets.push(offset);
    offset += text.length + 1;
  }
  offsets.push(Infinity);
  return { first: from, text: texts.join(SEPARATOR), offsets };
}

/** Whether `shown` holds the `count` offsets of `starts` from `at` on. */
function sameStarts(shown: readonly number[], starts: Offsets, at: number, count: number): boolean {
  if (shown.length !== count) return false;
  for (let i = 0; i < count; i++) if (shown[i] !== starts.at(at + i)) return false;
  return true;
}

/** A list of text offsets kept outside the garbage-collected heap, which grows as needed. */
class Offsets {
  private items = new Int32Array(1024);
  length = 0;

  clear(): void {
    this.length = 0;
  }

  push(offset: number): void {
    if (this.length === this.items.length) {
      const grown = new Int32Array(this.items.length * 2);
      grown.set(this.items);
      this.items = grown;
    }
    this.items[this.length++] = offset;
  }

  at(index: number): number {
    return this.items[index];
  }

  copy(from: number, count: number): number[] {
    return Array.from(this.items.subarray(from, from + count));
  }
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
