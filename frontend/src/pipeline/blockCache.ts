// What has been worked out for the blocks of recently rendered documents: per block text, the
// cheap look at its labels, its exact definitions when they were needed, and its processed
// outcome for each hand-over it was processed with (the variant). A render keeps what it and
// the render committed before it used, and lets go of the rest of its document's blocks, so a
// document holds its latest two versions (mostly the same blocks). A save that is read while
// the file is still being written gives a truncated version first: the whole one that follows
// then finds its blocks after the cut still there, and an edit undone finds the old block.
import type { SplitText } from './blockSplitter';
import type { BlockDefinitions, BlockOutcome } from './blockProcessor';
import type { DocumentPass, PlaceholderPlaces } from './documentAssembly';
import type { LabelUse } from './referenceLabels';

/**
 * The bound on what all documents hold together: 64 Mi characters of block text and HTML, so
 * 64 MB for plain ASCII, at most 128 MB. That holds a 5 MB document heavy with formulas (whose
 * HTML is ten times its text) or some 25 MB of plain Markdown. Documents rendered longest ago go
 * first; a single document larger than this keeps only its leading blocks.
 */
export const BLOCK_CACHE_LIMIT = 64 * 1024 * 1024;

export interface StoredOutcome extends PlaceholderPlaces {
  serial: number;
  outcome: BlockOutcome;
}

interface Entry {
  used: number;
  /** The latest render whose commit counted it. */
  counted: number;
  /** Its text and its outcomes, as the bound counts them; kept up to date as they change. */
  size: number;
  labels?: LabelUse;
  definitions?: BlockDefinitions;
  outcomes: Map<string, StoredOutcome & { used: number }>;
}

/** A text split into blocks: its block starts, and the blocks' texts as first cut. */
export type SplitBlocks = SplitText & { texts: string[] };

export interface FootnoteSectionEntry {
  /**
   * The blocks it was made from, those with footnote references or definitions, in order, and
   * how: the same outcomes the same way make the same section.
   */
  from: { outcomes: StoredOutcome[]; how: string };
  html: string;
  hasRaw: boolean;
  /** The last block processed together with the section, when its markup takes the section in. */
  last?: StoredOutcome;
}

function outcomeSize({ outcome }: StoredOutcome, text: string): number {
  // A block with footnote definitions also keeps their syntax trees, counted as its text again.
  return outcome.html.length + (outcome.footnoteDefinitions.length > 0 ? text.length : 0);
}

/** One document's blocks. */
export class DocumentBlocks {
  private readonly entries = new Map<string, Entry>();
  private render = 0;
  /** The latest render committed. */
  private committed = 0;
  size = 0;
  footnoteSection: FootnoteSectionEntry | undefined;
  /** Which blocks may define each label, and the blocks' label uses it was found from. */
  definers: { labels: LabelUse[]; byKey: Map<string, number[]> } | undefined;
  /**
   * The latest text split, its block starts, from which the next text's are found, and the
   * blocks' texts as first cut. Not counted in the size: the blocks' texts are cut from it.
   */
  split: SplitBlocks | undefined;
  /** The document pass of the latest render, which the next one resumes. */
  pass: DocumentPass | undefined;

  /** Starts a render of the document: what it uses from now on is kept at its commit. */
  begin(): number {
    this.render += 1;
    return this.render;
  }

  private entry(text: string): Entry {
    let entry = this.entries.get(text);
    if (entry === undefined) {
      entry = { used: this.render, counted: 0, size: text.length, outcomes: new Map() };
      this.entries.set(text, entry);
    }
    entry.used = this.render;
    return entry;
  }

  labels(text: string, scan: (text: string) => LabelUse): LabelUse {
    const entry = this.entry(text);
    entry.labels ??= scan(text);
    return entry.labels;
  }

  definitions(text: string): BlockDefinitions | undefined {
    return this.entry(text).definitions;
  }

  storeDefinitions(text: string, definitions: BlockDefinitions): void {
    this.entry(text).definitions = definitions;
  }

  outcome(text: string, variant: string): StoredOutcome | undefined {
    const stored = this.entry(text).outcomes.get(variant);
    if (stored !== undefined) stored.used = this.render;
    return stored;
  }

  /** Any outcome of the block text, whatever its variant: what is known of it before processing. */
  anyOutcome(text: string): BlockOutcome | undefined {
    const entry = this.entries.get(text);
    if (entry === undefined) return undefined;
    for (const { outcome } of entry.outcomes.values()) if (outcome.closed) return outcome;
    return undefined;
  }

  store(text: string, variant: string, stored: StoredOutcome): void {
    const entry = this.entry(text);
    const before = entry.outcomes.get(variant);
    if (before !== undefined) entry.size -= outcomeSize(before, text);
    entry.outcomes.set(variant, Object.assign(stored, { used: this.render }));
    entry.size += outcomeSize(stored, text);
  }

  /**
   * Ends render `render`: drops what neither it nor the render committed before it used, then,
   * when the document alone holds more than `limit`, its blocks after the first `limit`
   * characters, and what only the render before used first. `texts` are the document's blocks
   * in order.
   */
  commit(render: number, texts: string[], limit: number): void {
    if (render !== this.render) return; // a later render of the document has begun
    const kept = this.committed;
    this.committed = render;
    for (const [text, entry] of this.entries) {
      if (entry.used < kept) {
        this.entries.delete(text);
        continue;
      }
      for (const [variant, stored] of entry.outcomes) {
        if (stored.used >= kept) continue;
        entry.outcomes.delete(variant);
        entry.size -= outcomeSize(stored, text);
      }
    }
    // Sizes kept, not summed here, and no set of the texts counted: this runs after every
    // render, and over the thousands of blocks of a long document it took tens of milliseconds
    // in the worker, whose code for it is seldom run and so never much optimised.
    let size = 0;
    for (const text of texts) {
      const entry = this.entries.get(text);
      if (entry === undefined || entry.counted === render) continue;
      entry.counted = render;
      if (size + entry.size > limit) this.entries.delete(text);
      else size += entry.size;
    }
    // Blocks tried during the render that it did not end with (before cuts were joined), and
    // those of the render before.
    for (const [text, entry] of this.entries) {
      if (entry.counted === render) continue;
      if (size + entry.size > limit) this.entries.delete(text);
      else size += entry.size;
    }
    this.size =
      size +
      (this.footnoteSection?.html.length ?? 0) +
      (this.footnoteSection?.last?.outcome.html.length ?? 0);
  }
}

/** The documents, most recently rendered last. */
export class BlockCache {
  private readonly documents = new Map<string, DocumentBlocks>();

  constructor(readonly limit = BLOCK_CACHE_LIMIT) {}

  /** The document's blocks, now the most recently used. */
  document(key: string): DocumentBlocks {
    let blocks = this.documents.get(key);
    if (blocks === undefined) blocks = new DocumentBlocks();
    this.documents.delete(key);
    this.documents.set(key, blocks);
    return blocks;
  }

  forget(key: string): void {
    this.documents.delete(key);
  }

  /** Ends a render of `key` (see DocumentBlocks.commit) and keeps all documents within the bound. */
  commit(key: string, render: number, texts: string[]): void {
    const blocks = this.documents.get(key);
    if (blocks === undefined) return;
    blocks.commit(render, texts, this.limit);
    let total = 0;
    for (const document of this.documents.values()) total += document.size;
    for (const [other, document] of this.documents) {
      if (total <= this.limit) break;
      if (other === key) continue;
      this.documents.delete(other);
      total -= document.size;
    }
  }

  /** Characters held by all documents, as of their last commits. */
  get size(): number {
    let total = 0;
    for (const document of this.documents.values()) total += document.size;
    return total;
  }
}
