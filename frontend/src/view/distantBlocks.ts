// Keeps the document's blocks far from the view out of rendering. The web view styles and lays
// out all of a container's content whenever it changes, and a long document with rendered math
// holds millions of characters of HTML: laying it all out took tens of seconds and froze the
// page for seconds at every insertion. Blocks outside the view and a margin around it are
// hidden (`display: none` through an attribute), and two spacers stand for their height, so
// the page scrolls as if all were there; blocks come back as the view nears them.
//
// The spacers are the container's siblings, not part of it: the web view styles every hidden
// child again when the container's own style changes (about 40 ms for the 1 MB document's
// 14,000 blocks), and their heights change at nearly every update.
//
// Only the container's top-level elements, the holders of the document's parts
// (partedContent.ts), are hidden; their content stays in the page, so search, heading lookups
// and diagrams see all of it. Print shows everything (the rules that hide are for the screen
// only).

import { READER_INPUT } from './scroller';

/** Set on a top-level element that is out of rendering. */
const DISTANT = 'data-distant';

/**
 * Characters of HTML from which a document's far blocks go out of rendering. Below it the
 * whole document is laid out, which the web view does in well under a second.
 */
export const DISTANT_FROM = 256 * 1024;

/** How far beyond the view, above and below, blocks stay rendered, in view heights. */
const MARGIN_VIEWS = 1.5;
/** Height guessed per character of text for a block never laid out, before any was measured. */
const PIXELS_PER_CHARACTER = 0.3;
/** Least height guessed for a block: its margins. */
const LEAST_HEIGHT = 24;
/** Characters of part HTML whose blocks' heights are kept for when the part is shown again. */
const KEPT_HEIGHTS_CHARACTERS = 32 * 1024 * 1024;
/**
 * A scroll started by the page is over when the view has not moved for this many frames, or
 * twice as many if it never moved (its start can lag a frame or two).
 */
const STILL_FRAMES = 5;

interface Block {
  /** Characters of text: what a height is guessed from until the block was laid out. */
  characters: number;
  /** The HTML of the part it holds, and its place among the part's holders. */
  part?: { html: string; index: number };
  /**
   * The height its place keeps while it is hidden: as last laid out (to the next block's top),
   * or as its part stood for when last shown; null if neither.
   */
  height: number | null;
  hidden: boolean;
  /** Its height when last measured while rendered. */
  shownHeight?: number;
}

const live = new Set<DistantBlocks>();

/**
 * Scrolls `target`, an element of a document container or anything else, into view: a
 * block of the document that is out of rendering is brought back first, with the blocks around
 * it, so that the scroll reaches it.
 */
export function scrollIntoPlace(target: Element, options: ScrollIntoViewOptions): void {
  for (const blocks of live) blocks.reveal(target);
  target.scrollIntoView(options);
}

export class DistantBlocks {
  private readonly blocks = new WeakMap<Element, Block>();
  private elements: Element[] = [];
  /** The blocks of `elements`, index for index. */
  private states: Block[] = [];
  /** The shown range of `elements`, [first, end). */
  private first = 0;
  private end = 0;
  /**
   * The heights of parts as last laid out, by the part's HTML: a document shown again (its tab
   * back in front) gets its blocks' places back, and with them the reader's place. The oldest
   * go first beyond a bound.
   */
  private readonly keptHeights = new Map<string, number[]>();
  private keptCharacters = 0;
  /** Height per character, from the blocks laid out so far. */
  private measured = { height: 0, characters: 0 };
  private frame: number | null = null;
  /** While the page's own scroll runs: the shown range stays, so nothing moves under it. */
  private pageScroll: { frame: number; top: number; still: number; moved: boolean } | null = null;
  private enabled = false;
  /** While content still goes in. */
  private growing = false;
  private lastWidth = -1;
  private lastFont = '';
  private readonly mutations: MutationObserver;
  private readonly resizes: ResizeObserver;

  /**
   * `spacers` stand right before and right after `root`, for the hidden blocks above and below
   * the shown ones.
   */
  constructor(
    private readonly root: HTMLElement,
    private readonly scroller: HTMLElement,
    private readonly spacers: { above: HTMLElement; below: HTMLElement },
  ) {
    this.mutations = new MutationObserver((records) => {
      // An element someone else put in among the holders is hidden, before it is laid out.
      this.follow(records);
      this.schedule();
    });
    this.mutations.observe(root, { childList: true });
    this.rebuildList();
    this.resizes = new ResizeObserver(() => this.resized());
    this.resizes.observe(root);
    scroller.addEventListener('scroll', this.onScroll, { passive: true });
    for (const name of READER_INPUT) window.addEventListener(name, this.readerScrolls, true);
    live.add(this);
  }

  /** Whether far blocks go out of rendering: for a document of `characters` of HTML. */
  sizeIs(characters: number): void {
    this.enabled = characters >= DISTANT_FROM;
  }

  /**
   * Takes the holder of a part out of rendering before it goes in, in a long document; the view
   * brings back its own. What it holds is noted either way, for the heights kept. A holder
   * kept in place for a new part stays as it is.
   */
  prepare(holder: HTMLElement, html: string, index: number): void {
    const characters = holder.textContent?.length ?? 0;
    const known = this.blocks.get(holder);
    if (known !== undefined) {
      known.part = { html, index };
      known.characters = characters;
      return;
    }
    const kept = this.keptHeights.get(html);
    if (kept !== undefined) {
      // Used again: the last to go.
      this.keptHeights.delete(html);
      this.keptHeights.set(html, kept);
    }
    this.blocks.set(holder, {
      characters,
      part: { html, index },
      height: kept?.[index] ?? null,
      hidden: this.enabled,
    });
    if (this.enabled) holder.setAttribute(DISTANT, '');
  }

  /**
   * After new content went in, `done` once all of it is: the blocks in and near the view are
   * rendered before it paints.
   */
  contentChanged(done: boolean): void {
    this.growing = !done;
    this.update();
  }

  /** Brings back the block that holds `target` and those around it, ahead of a page scroll. */
  reveal(target: Element): void {
    if (!this.laidOutInPart() || !this.root.contains(target) || target === this.root) return;
    let block = target;
    while (block.parentElement !== this.root) block = block.parentElement!;
    this.refreshList();
    const index = this.elements.indexOf(block);
    if (index < 0) return;
    this.holdForPageScroll();
    const heights = this.heights();
    const margin = this.margin();
    let first = index;
    for (let above = 0; first > 0 && above < margin;) above += heights[--first];
    let end = index + 1;
    for (let below = 0; end < this.elements.length && below < margin;) below += heights[end++];
    // Near what is shown, the two join; far from it, the view passes over hidden blocks.
    if (first <= this.end && end >= this.first) {
      first = Math.min(first, this.first);
      end = Math.max(end, this.end);
    }
    this.show(first, end, heights, false);
  }

  dispose(): void {
    live.delete(this);
    this.mutations.disconnect();
    this.resizes.disconnect();
    this.scroller.removeEventListener('scroll', this.onScroll);
    for (const name of READER_INPUT) window.removeEventListener(name, this.readerScrolls, true);
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.releasePageScroll(false);
  }

  /** Renders the blocks that the view and its margin cover, and hides the rest. */
  update(): void {
    this.refreshList();
    if (!this.laidOutInPart()) {
      this.show(0, this.elements.length, null, false);
      return;
    }
    // Blocks that come back take their real height, which can leave the view short: again.
    for (let round = 0; round < 4; round++) {
      const heights = this.heights();
      let [first, end] = this.holdsRange() ? [this.first, this.end] : this.wanted(heights);
      first = Math.min(first, this.elements.length);
      end = Math.min(Math.max(end, first), this.elements.length);
      if (!this.show(first, end, heights, true)) return;
    }
  }

  /**
   * Whether far blocks stay out: a long document, in a view with layout (one not shown can
   * place nothing). Otherwise everything is rendered.
   */
  private laidOutInPart(): boolean {
    return this.enabled && this.scroller.clientHeight > 0;
  }

  /**
   * Whether the shown range stays as it is: while the page's own scroll runs, and while a view
   * held at the end of content still going in waits for a place further down (a tab shown
   * again returns to its offset as its document grows). Blocks shown on the way would be
   * measured, and their heights would move the place from where the reader left it.
   */
  private holdsRange(): boolean {
    if (this.pageScroll !== null) return true;
    const { scrollTop, clientHeight, scrollHeight } = this.scroller;
    return this.growing && scrollTop > 0 && scrollTop + clientHeight >= scrollHeight - 1;
  }

  private readonly onScroll = () => {
    if (this.pageScroll === null) this.schedule();
  };

  private readonly readerScrolls = () => this.releasePageScroll();

  // Frames, not time: on a busy page a frame can take longer than any pause a scroll makes.
  private holdForPageScroll(): void {
    this.releasePageScroll(false);
    const watch = () => {
      const hold = this.pageScroll!;
      const top = this.scroller.scrollTop;
      hold.still = top === hold.top ? hold.still + 1 : 0;
      hold.moved ||= top !== hold.top;
      hold.top = top;
      if (hold.still >= (hold.moved ? STILL_FRAMES : 2 * STILL_FRAMES)) this.releasePageScroll();
      else hold.frame = requestAnimationFrame(watch);
    };
    const top = this.scroller.scrollTop;
    this.pageScroll = { frame: requestAnimationFrame(watch), top, still: 0, moved: false };
  }

  private releasePageScroll(thenUpdate = true): void {
    if (this.pageScroll === null) return;
    cancelAnimationFrame(this.pageScroll.frame);
    this.pageScroll = null;
    if (thenUpdate) this.schedule();
  }

  private schedule(): void {
    this.frame ??= requestAnimationFrame(() => {
      this.frame = null;
      this.update();
    });
  }

  private resized(): void {
    const width = this.root.clientWidth;
    const font = getComputedStyle(this.root).fontSize;
    if (width !== this.lastWidth || font !== this.lastFont) {
      // Heights laid out at another width or font size say nothing of the new one.
      if (this.lastWidth >= 0) this.forgetHeights();
      this.lastWidth = width;
      this.lastFont = font;
    }
    this.schedule();
  }

  private forgetHeights(): void {
    for (const block of this.states) block.height = null;
    this.keptHeights.clear();
    this.keptCharacters = 0;
    this.measured = { height: 0, characters: 0 };
  }

  /** Brings the list up to date with the changes of the container's top level. */
  private refreshList(): void {
    this.follow(this.mutations.takeRecords());
  }

  /**
   * Takes changes of the top level into the list from what they touched: a save of a long
   * document changes a block or two of thousands, and going over all of the container's
   * children again cost the page several milliseconds each time.
   */
  private follow(records: MutationRecord[]): void {
    if (records.length === 0) return;
    const touched = new Set<Element>();
    for (const record of records) {
      for (const node of record.removedNodes) if (node instanceof Element) touched.add(node);
      for (const node of record.addedNodes) if (node instanceof Element) touched.add(node);
    }
    let elements: Element[] = [];
    let states: Block[] = [];
    this.elements.forEach((element, i) => {
      const block = this.states[i];
      if (!touched.has(element)) {
        elements.push(element);
        states.push(block);
      } else if (element.parentNode !== this.root) {
        // Blocks that went (another tab's document came in, say) keep the heights they stood
        // for, guesses included: shown again, the document has the same length and places.
        const height = block.hidden ? block.height : (block.shownHeight ?? block.height);
        this.keep(block, height ?? this.guess(block));
      }
    });
    // What is in the container now goes in by runs of neighbours, each after the element
    // before it, which the list has.
    const coming = [...touched].filter((element) => element.parentNode === this.root);
    const placed = new Set<Element>();
    for (const start of coming) {
      const after = start.previousElementSibling;
      if (placed.has(start) || (after !== null && touched.has(after))) continue;
      const at = after === null ? 0 : elements.indexOf(after) + 1;
      if (at === 0 && after !== null) {
        this.rebuildList(); // a change the records missed
        return;
      }
      const run: Element[] = [];
      for (let element: Element | null = start; element !== null && touched.has(element);) {
        run.push(element);
        placed.add(element);
        element = element.nextElementSibling;
      }
      // Not spliced: a whole document is more elements than a call takes arguments.
      const runStates = run.map((element, i) => this.stateOf(element, at + i));
      elements = [...elements.slice(0, at), ...run, ...elements.slice(at)];
      states = [...states.slice(0, at), ...runStates, ...states.slice(at)];
    }
    this.setList(elements, states);
  }

  private rebuildList(): void {
    this.mutations.takeRecords();
    const elements = Array.from(this.root.children);
    this.setList(
      elements,
      elements.map((element, index) => this.stateOf(element, index)),
    );
  }

  private setList(elements: Element[], states: Block[]): void {
    this.elements = elements;
    this.states = states;
    this.first = Math.min(this.first, elements.length);
    this.end = Math.min(this.end, elements.length);
  }

  /** The block of an element at `index` of the list; one put in by someone else gets one. */
  private stateOf(element: Element, index: number): Block {
    let block = this.blocks.get(element);
    if (block === undefined) {
      // Put in by someone else: outside the shown range it is hidden at once, before
      // anything lays it out.
      const hidden = index < this.first || index >= this.end;
      if (hidden) element.setAttribute(DISTANT, '');
      else element.removeAttribute(DISTANT);
      block = { characters: element.textContent?.length ?? 0, height: null, hidden };
      this.blocks.set(element, block);
    }
    return block;
  }

  private block(index: number): Block {
    return this.states[index];
  }

  private margin(): number {
    return this.scroller.clientHeight * MARGIN_VIEWS;
  }

  private guess(block: Block): number {
    const { height, characters } = this.measured;
    const perCharacter = characters > 0 ? height / characters : PIXELS_PER_CHARACTER;
    return Math.max(LEAST_HEIGHT, block.characters * perCharacter);
  }

  /** Every block's height: laid out now, as when last laid out, or guessed. */
  private heights(): number[] {
    const count = this.elements.length;
    const heights = new Array<number>(count);
    let previousTop: number | null = null;
    for (let i = 0; i < count; i++) {
      const block = this.block(i);
      if (block.hidden) {
        heights[i] = block.height ?? this.guess(block);
        previousTop = null;
        continue;
      }
      const box = this.elements[i].getBoundingClientRect();
      if (previousTop !== null) {
        heights[i - 1] = Math.max(0, box.top - previousTop);
        this.block(i - 1).shownHeight = heights[i - 1];
      }
      previousTop = box.top;
      const next = i + 1 < count ? this.block(i + 1) : null;
      // The last rendered block before a hidden one or the end: its box and bottom margin.
      if (next === null || next.hidden) {
        const below = parseFloat(getComputedStyle(this.elements[i]).marginBottom) || 0;
        heights[i] = box.height + below;
        block.shownHeight = heights[i];
      }
    }
    return heights;
  }

  /** The range of blocks that the view and its margin cover. */
  private wanted(heights: number[]): [number, number] {
    const margin = this.margin();
    // From where the first block would stand: the top of the spacer above.
    const top =
      this.scroller.getBoundingClientRect().top - this.spacers.above.getBoundingClientRect().top;
    const from = top - margin;
    const to = top + this.scroller.clientHeight + margin;
    let first = 0;
    let y = 0;
    while (first < heights.length && y + heights[first] <= from) y += heights[first++];
    let end = first;
    while (end < heights.length && y < to) y += heights[end++];
    return [first, Math.max(end, Math.min(first + 1, heights.length))];
  }

  /**
   * Renders [first, end) and hides the rest, keeping the first block seen in the view where it
   * is when `keepPlace`. False when nothing changed.
   */
  private show(first: number, end: number, heights: number[] | null, keepPlace: boolean): boolean {
    const count = this.elements.length;
    const changes: number[] = [];
    for (let i = 0; i < count; i++) {
      if (this.block(i).hidden !== (i < first || i >= end)) changes.push(i);
    }
    this.first = first;
    this.end = end;
    const anchor = keepPlace ? this.anchor() : null;
    for (const i of changes) {
      const block = this.block(i);
      block.hidden = !block.hidden;
      if (block.hidden) {
        // Leaving rendering: what it measured is what its place keeps.
        if (heights !== null) this.remember(block, heights[i]);
        this.elements[i].setAttribute(DISTANT, '');
      } else {
        this.elements[i].removeAttribute(DISTANT);
      }
    }
    let above = 0;
    let below = 0;
    for (let i = 0; i < count; i++) {
      if (i >= first && i < end) continue;
      const block = this.block(i);
      const height = block.height ?? this.guess(block);
      if (i < first) above += height;
      else below += height;
    }
    this.setSpacer(this.spacers.above, above);
    this.setSpacer(this.spacers.below, below);
    if (anchor !== null && anchor.element.isConnected) {
      const moved = anchor.element.getBoundingClientRect().top - anchor.top;
      if (Math.abs(moved) >= 0.5) this.scroller.scrollTop += moved;
    }
    return changes.length > 0;
  }

  private setSpacer(spacer: HTMLElement, height: number): void {
    const value = height >= 1 ? `${Math.round(height)}px` : '';
    if (spacer.style.height !== value) spacer.style.height = value;
  }

  private remember(block: Block, height: number): void {
    if (block.height === null) {
      this.measured.height += height;
      this.measured.characters += block.characters;
    }
    block.height = height;
    this.keep(block, height);
  }

  /** Keeps the block's height for when its part is shown again. */
  private keep(block: Block, height: number): void {
    if (block.part === undefined) return;
    const { html, index } = block.part;
    let kept = this.keptHeights.get(html);
    if (kept === undefined) {
      kept = [];
      this.keptHeights.set(html, kept);
      this.keptCharacters += html.length;
      for (const [oldest] of this.keptHeights) {
        if (this.keptCharacters <= KEPT_HEIGHTS_CHARACTERS) break;
        this.keptHeights.delete(oldest);
        this.keptCharacters -= oldest.length;
      }
    }
    kept[index] = height;
  }

  /** The first rendered block that reaches into the view, and where its top is. */
  private anchor(): { element: Element; top: number } | null {
    const { top } = this.scroller.getBoundingClientRect();
    const found = firstBlockInView(
      this.elements,
      top,
      this.first,
      this.end,
      (i) => this.block(i).hidden,
    );
    return found && { element: this.elements[found.index], top: found.top };
  }
}

/**
 * The first of `blocks[from, end)` that is laid out and reaches below `viewTop`, with its
 * top; `skip` passes over blocks known to be out of rendering without measuring them.
 */
export function firstBlockInView(
  blocks: ArrayLike<Element>,
  viewTop: number,
  from = 0,
  end = blocks.length,
  skip?: (index: number) => boolean,
): { index: number; top: number } | null {
  for (let index = from; index < end; index++) {
    if (skip?.(index)) continue;
    const box = blocks[index].getBoundingClientRect();
    if (box.bottom > viewTop && box.height > 0) return { index, top: box.top };
  }
  return null;
}
