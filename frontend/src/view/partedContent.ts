// Fills the document container from the HTML's parts (whole top-level fragments, joined
// without a separator): a new result replaces only the parts that differ from those shown, and
// parses them a bounded amount per task, so that no single task stalls the page.
//
// Tasks, not animation frames: the page paints and takes input between them all the same, and a
// long document goes in several times faster than at one slice per frame.
import { changedParts } from '../pipeline';

/** Most HTML put in per slice: parsing it stays within a few milliseconds. */
export const SLICE_CHARACTERS = 64 * 1024;
/** Most HTML put in by one insertion, whose style and layout the page does in one go. */
export const INSERTION_CHARACTERS = 2 * 1024 * 1024;
/** Time per slice after which the insertion waits for a later task. */
export const SLICE_MILLISECONDS = 10;

export interface InsertionHooks {
  /** The nodes of one part, made from `html`, before they go into the container. */
  prepare(fragment: DocumentFragment, html: string): void;
  /** After each insertion; `done` once every part is in place. */
  inserted(done: boolean): void;
}

export interface Slices {
  request(callback: () => void): number;
  cancel(handle: number): void;
  now(): number;
}

const browserSlices: Slices = {
  request: (callback) => window.setTimeout(callback, 0),
  cancel: (handle) => window.clearTimeout(handle),
  now: () => performance.now(),
};

interface ShownPart {
  html: string;
  /** Top-level nodes the part made; drawings that take a block's place keep the count. */
  nodes: number;
  /** The first of them, while it is in place (a drawing can take its place). */
  first: ChildNode | null;
}

const sum = (parts: ShownPart[]) => parts.reduce((total, part) => total + part.nodes, 0);
const lengthOf = (parts: readonly string[]) =>
  parts.reduce((total, part) => total + part.length, 0);

/**
 * Parses parts in a document of their own, where no image loads and no script could run, in the
 * same mode as the container's own HTML would be.
 */
function inertParser(): { document: Document; parse(html: string): DocumentFragment } {
  const inert = document.implementation.createHTMLDocument('');
  const range = inert.createRange();
  return {
    document: inert,
    parse(html) {
      inert.body.innerHTML = html;
      range.selectNodeContents(inert.body);
      return range.extractContents();
    },
  };
}

export class PartedContent {
  /** The parts in the container, in order: those still to come are not among them. */
  private shown: ShownPart[] = [];
  private slice: number | null = null;
  /**
   * Top-level nodes that others put in, less those they took out, since the last look: a
   * drawing in a block's place keeps the count. Counted from their changes, not from the
   * container's children, whose count costs the engine a walk of them after every change
   * (several milliseconds for a long document).
   */
  private foreign = 0;
  private readonly others: MutationObserver;

  constructor(
    private readonly root: HTMLElement,
    private readonly slices: Slices = browserSlices,
  ) {
    this.others = new MutationObserver((records) => this.countForeign(records));
    this.others.observe(root, { childList: true });
  }

  /**
   * Shows `parts`: the first slice at once, the rest in later tasks. False when
   * the container already shows them (then no hook is called).
   */
  show(parts: readonly string[], hooks: InsertionHooks): boolean {
    this.stop();
    // Anything else that changed the container's top level voids what is known of it.
    this.countForeign(this.others.takeRecords());
    if (this.foreign !== 0) {
      this.root.replaceChildren();
      this.shown = [];
      this.foreign = 0;
    }
    const old = this.shown;
    const {
      leading: prefix,
      trailing: suffix,
      parts: coming,
    } = changedParts(
      old.map((part) => part.html),
      parts,
    );
    // The parts found equal take the strings just given: a leading part and the whole result
    // that follows it are copies of their own, and the next result, made from this one, is
    // then found equal at once (the same strings) instead of character by character, which
    // took tens of milliseconds on a long document.
    for (let index = 0; index < prefix; index++) old[index].html = parts[index];
    for (let back = 1; back <= suffix; back++)
      old[old.length - back].html = parts[parts.length - back];
    if (prefix === old.length && prefix === parts.length) return false;
    if (prefix + suffix > 0 && lengthOf(coming) <= SLICE_CHARACTERS) {
      this.replaceInPlace(prefix, suffix, coming, hooks);
      return true;
    }

    const kept = old.slice(0, prefix);
    const after = old.slice(old.length - suffix);
    if (prefix === 0 && suffix === 0) {
      // Nothing stays (another tab's document, an emptied file): one call and one mutation
      // record, where taking the 1 MB document's nodes out one by one took 390 ms, and the
      // observers of the content then went over a record for each.
      this.root.replaceChildren();
    } else {
      // Node by node: a range over the container's children costs the engine a walk of them
      // for every node it takes out.
      for (const node of this.nodesOf(prefix, old.length - suffix)) node.remove();
    }
    this.shown = [...kept, ...after];
    this.others.takeRecords(); // its own changes
    const { document: inert, parse } = inertParser();

    let next = 0;
    let at = prefix;
    // Parsed parts wait here, still inert, and go in together: each insertion costs the page
    // a layout of the whole container, so they go in once they are as much as is in already
    // (a few insertions in all, each of a bounded size), and the first slice at once.
    let batch = inert.createDocumentFragment();
    let batched: ShownPart[] = [];
    let waiting = 0;
    let inserted = [...kept, ...after].reduce((total, part) => total + part.html.length, 0);
    const flush = () => {
      this.root.insertBefore(batch, this.firstNodeOf(at));
      this.others.takeRecords();
      this.shown.splice(at, 0, ...batched);
      at += batched.length;
      inserted += waiting;
      batch = inert.createDocumentFragment();
      batched = [];
      waiting = 0;
    };
    const step = () => {
      this.slice = null;
      const began = this.slices.now();
      let characters = 0;
      // Always at least one part, however large, so that the insertion ends.
      do {
        const html = coming[next++];
        const fragment = parse(html);
        hooks.prepare(fragment, html);
        batched.push({ html, nodes: fragment.childNodes.length, first: fragment.firstChild });
        batch.append(fragment);
        characters += html.length;
      } while (
        next < coming.length &&
        characters + coming[next].length <= SLICE_CHARACTERS &&
        this.slices.now() - began < SLICE_MILLISECONDS
      );
      waiting += characters;
      const done = next === coming.length;
      if (!done) this.slice = this.slices.request(step);
      if (done || waiting >= Math.min(inserted, INSERTION_CHARACTERS)) {
        flush();
        hooks.inserted(done);
      }
    };
    if (coming.length === 0) {
      hooks.inserted(true);
    } else {
      step();
    }
    return true;
  }

  /**
   * Puts `coming` in place of the shown parts from `prefix` to `suffix` before the end, in one
   * go, keeping each top-level node at either end of that stretch that comes out exactly as it
   * is (compared before the hooks see the new ones): an edited line then costs the page the
   * style and layout of its own block, not of the whole part around it (a part holds up to a
   * few KB of blocks; formulas and tables among them made the frame after a one-line change of
   * a small document take 50–110 ms instead of 15–30). A node changed in the page since it went
   * in (its search marks, a drawing, a hidden far block) differs from the new one and goes.
   */
  private replaceInPlace(
    prefix: number,
    suffix: number,
    coming: readonly string[],
    hooks: InsertionHooks,
  ): void {
    const old = this.shown;
    const leaving = this.nodesOf(prefix, old.length - suffix);
    const end =
      leaving.length > 0 ? leaving[leaving.length - 1].nextSibling : this.firstNodeOf(prefix);
    const { document: inert, parse } = inertParser();
    const fragments = coming.map(parse);
    const counts = fragments.map((fragment) => fragment.childNodes.length);
    const arriving = fragments.flatMap((fragment) => [...fragment.childNodes]);
    const most = Math.min(leaving.length, arriving.length);
    let same = 0;
    while (same < most && leaving[same].isEqualNode(arriving[same])) same++;
    let sameAfter = 0;
    while (
      sameAfter < most - same &&
      leaving[leaving.length - 1 - sameAfter].isEqualNode(arriving[arriving.length - 1 - sameAfter])
    )
      sameAfter++;
    fragments.forEach((fragment, index) => hooks.prepare(fragment, coming[index]));

    // The nodes the new parts end up with: the kept ones in place of their copies.
    const changedUpTo = arriving.length - sameAfter;
    const placed = arriving.map((fresh, index) =>
      index < same
        ? leaving[index]
        : index >= changedUpTo
          ? leaving[leaving.length - (arriving.length - index)]
          : fresh,
    );
    let start = 0;
    const parts = coming.map((html, index): ShownPart => {
      const first = counts[index] === 0 ? null : placed[start];
      start += counts[index];
      return { html, nodes: counts[index], first };
    });
    const before = sameAfter > 0 ? leaving[leaving.length - sameAfter] : end;
    for (const gone of leaving.slice(same, leaving.length - sameAfter)) gone.remove();
    const added = inert.createDocumentFragment();
    added.append(...arriving.slice(same, changedUpTo));
    this.root.insertBefore(added, before);
    this.others.takeRecords(); // its own changes
    this.shown = [...old.slice(0, prefix), ...parts, ...old.slice(old.length - suffix)];
    hooks.inserted(true);
  }

  /** The container's nodes of the shown parts from `from` up to `to`, in order. */
  private nodesOf(from: number, to: number): ChildNode[] {
    const nodes: ChildNode[] = [];
    let node = this.firstNodeOf(from);
    for (let count = sum(this.shown.slice(from, to)); count > 0 && node !== null; count--) {
      nodes.push(node);
      node = node.nextSibling;
    }
    return nodes;
  }

  /** Whether parts are still to be put in. */
  get inserting(): boolean {
    return this.slice !== null;
  }

  /** The first node of the shown part at `index`, or the end; null past the end. */
  private firstNodeOf(index: number): ChildNode | null {
    if (index >= this.shown.length) return null;
    const first = this.shown[index].first;
    if (first?.parentNode === this.root) return first;
    // Found by count: a drawing took the place of its first node, or it made none. Counting
    // costs the engine a walk of the container's children from the start.
    return this.root.childNodes[sum(this.shown.slice(0, index))] ?? null;
  }

  private countForeign(records: MutationRecord[]): void {
    for (const record of records) {
      this.foreign += record.addedNodes.length - record.removedNodes.length;
    }
  }

  /** Stops an insertion still running; what is in place stays. */
  stop(): void {
    if (this.slice !== null) this.slices.cancel(this.slice);
    this.slice = null;
  }
}
