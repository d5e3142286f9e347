// Fills the document container from the HTML's parts (whole top-level fragments, joined
// without a separator): a new result replaces only the parts that differ from those shown, and
// parses them a bounded amount per task, so that no single task stalls the page.
//
// Each part's nodes stand in an element of their own, a child of the container: after any
// change to a child list under the container, the web view's next layout takes time for every
// one of the container's children and what they hold, hidden ones included. On the 1 MB
// document, whose 14,000 blocks stood side by side, that was about 10 ms a layout; with its 800
// parts each in a holder, about half.
//
// Tasks, not animation frames: the page paints and takes input between them all the same, and a
// long document goes in several times faster than at one slice per frame.
import { changedParts } from '../pipeline';

/** Most HTML put in per slice: parsing it stays within a few milliseconds. */
export const SLICE_CHARACTERS = 64 * 1024;
/**
 * Most HTML put in by one insertion, whose style and layout the page does in one go: on the
 * 1 MB document (10 M characters of HTML) 1.3 million took 6-9 ms to put in and 6-7 ms to
 * lay out, 2.5 million 13-17 and 8.
 */
export const INSERTION_CHARACTERS = 1024 * 1024;
/** Time per slice after which the insertion waits for a later task. */
export const SLICE_MILLISECONDS = 10;
/** The class of the elements that hold a part's nodes. */
export const PART_HOLDER = 'document-part';
/**
 * Most top-level nodes in one holder: a document processed whole is one part, whose blocks
 * then still stand in holders of a bounded size, each of which can go out of rendering.
 */
export const HOLDER_NODES = 100;

export interface InsertionHooks {
  /** The nodes of one part, before they go into the container. */
  prepare(fragment: DocumentFragment): void;
  /**
   * A holder of the part made from `html`, the `index`th of its holders: a new one before it
   * goes into the container, or one kept in place once its nodes are the new part's.
   */
  placed?(holder: HTMLElement, html: string, index: number): void;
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
  /** The container's children that hold the part's nodes: one at least. */
  holders: HTMLElement[];
}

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

/** New holders of `fragment`, the nodes of the part made from `html`, prepared. */
function holdersOf(
  inert: Document,
  fragment: DocumentFragment,
  html: string,
  hooks: InsertionHooks,
): HTMLElement[] {
  hooks.prepare(fragment);
  const nodes = [...fragment.childNodes];
  const holders: HTMLElement[] = [];
  for (let at = 0; at === 0 || at < nodes.length; at += HOLDER_NODES) {
    const holder = inert.createElement('div');
    holder.className = PART_HOLDER;
    holder.append(...nodes.slice(at, at + HOLDER_NODES));
    hooks.placed?.(holder, html, holders.length);
    holders.push(holder);
  }
  return holders;
}

export class PartedContent {
  /** The parts in the container, in order: those still to come are not among them. */
  private shown: ShownPart[] = [];
  private slice: number | null = null;
  /**
   * Top-level nodes that others put in, less those they took out, since the last look. Counted
   * from their changes, not from the container's children, whose count costs the engine a walk
   * of them after every change.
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
      // One by one: a range over the container's children costs the engine a walk of them
      // for every node it takes out.
      for (const part of old.slice(prefix, old.length - suffix))
        for (const holder of part.holders) holder.remove();
    }
    this.shown = [...kept, ...after];
    this.others.takeRecords(); // its own changes
    const { document: inert, parse } = inertParser();

    let next = 0;
    let at = prefix;
    // Parsed parts wait here, still inert, and go in together: each insertion costs the page
    // a layout of the whole container, so they go in once they are as much as is in already
    // (a few insertions in all, each of a bounded size), and the first slice at once. A later
    // insertion is a task of its own: put in after a slice's parsing, with the layout it
    // forces, it made tasks of 30-60 ms on the 1 MB document.
    let batch = inert.createDocumentFragment();
    let batched: ShownPart[] = [];
    let waiting = 0;
    let inserted = [...kept, ...after].reduce((total, part) => total + part.html.length, 0);
    let insertions = 0;
    const insert = (done: boolean) => {
      this.slice = done ? null : this.slices.request(step);
      this.root.insertBefore(batch, this.holderAt(at));
      this.others.takeRecords();
      this.shown.splice(at, 0, ...batched);
      at += batched.length;
      inserted += waiting;
      batch = inert.createDocumentFragment();
      batched = [];
      waiting = 0;
      insertions++;
      hooks.inserted(done);
    };
    const step = () => {
      this.slice = null;
      const began = this.slices.now();
      let characters = 0;
      // Always at least one part, however large, so that the insertion ends.
      do {
        const html = coming[next++];
        const holders = holdersOf(inert, parse(html), html, hooks);
        batched.push({ html, holders });
        batch.append(...holders);
        characters += html.length;
      } while (
        next < coming.length &&
        characters + coming[next].length <= SLICE_CHARACTERS &&
        this.slices.now() - began < SLICE_MILLISECONDS
      );
      waiting += characters;
      const done = next === coming.length;
      if (!done && waiting < Math.min(inserted, INSERTION_CHARACTERS))
        this.slice = this.slices.request(step);
      else if (insertions === 0) insert(done);
      else this.slice = this.slices.request(() => insert(done));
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
   * go. The first and the last of the new parts keep the holder of the first and the last of
   * the parts they replace (when each is one holder), and in it each node at either end that
   * comes out exactly as it is (compared before the hooks see the new ones): an edited line
   * then costs the page the style and layout of its own block, not of the whole part around it
   * (a part holds up to a few KB of blocks; formulas and tables among them made the frame after
   * a one-line change of a small document take 50–110 ms instead of 15–30). A node changed in
   * the page since it went in (its search marks, a drawing) differs from the new one and goes.
   */
  private replaceInPlace(
    prefix: number,
    suffix: number,
    coming: readonly string[],
    hooks: InsertionHooks,
  ): void {
    const old = this.shown;
    const leaving = old.slice(prefix, old.length - suffix);
    const { document: inert, parse } = inertParser();
    const last = coming.length - 1;
    const keeps = (index: number): HTMLElement | undefined => {
      // A single part replaced keeps its holder for the first new one only.
      const kept =
        index === 0
          ? leaving[0]
          : index === last && leaving.length > 1
            ? leaving.at(-1)
            : undefined;
      return kept?.holders.length === 1 ? kept.holders[0] : undefined;
    };
    const parts = coming.map((html, index): ShownPart => {
      const kept = keeps(index);
      const fragment = parse(html);
      if (kept === undefined || fragment.childNodes.length > HOLDER_NODES)
        return { html, holders: holdersOf(inert, fragment, html, hooks) };
      replaceNodes(kept, fragment, () => hooks.prepare(fragment));
      hooks.placed?.(kept, html, 0);
      return { html, holders: [kept] };
    });
    const stay = new Set(parts.flatMap((part) => part.holders));
    for (const part of leaving)
      for (const holder of part.holders) if (!stay.has(holder)) holder.remove();
    // The new holders go in each before the next one, from the end up.
    let before = this.holderAt(old.length - suffix);
    for (const holder of parts.flatMap((part) => part.holders).reverse()) {
      if (holder.parentNode !== this.root) this.root.insertBefore(holder, before);
      before = holder;
    }
    this.others.takeRecords(); // its own changes
    this.shown = [...old.slice(0, prefix), ...parts, ...old.slice(old.length - suffix)];
    hooks.inserted(true);
  }

  /** Whether parts are still to be put in. */
  get inserting(): boolean {
    return this.slice !== null;
  }

  /** The first holder of the shown part at `index`; null past the end. */
  private holderAt(index: number): HTMLElement | null {
    return this.shown[index]?.holders[0] ?? null;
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

/**
 * Makes `holder`'s nodes those of `fragment`, keeping each node at either end that is equal to
 * its new copy; `prepare` runs on the new nodes once they are compared.
 */
function replaceNodes(holder: HTMLElement, fragment: DocumentFragment, prepare: () => void): void {
  const leaving = [...holder.childNodes];
  const arriving = [...fragment.childNodes];
  const most = Math.min(leaving.length, arriving.length);
  let same = 0;
  while (same < most && leaving[same].isEqualNode(arriving[same])) same++;
  let sameAfter = 0;
  while (
    sameAfter < most - same &&
    leaving[leaving.length - 1 - sameAfter].isEqualNode(arriving[arriving.length - 1 - sameAfter])
  )
    sameAfter++;
  prepare();
  const before = sameAfter > 0 ? leaving[leaving.length - sameAfter] : null;
  for (const gone of leaving.slice(same, leaving.length - sameAfter)) gone.remove();
  const added = fragment.ownerDocument.createDocumentFragment();
  added.append(...arriving.slice(same, arriving.length - sameAfter));
  holder.insertBefore(added, before);
}
