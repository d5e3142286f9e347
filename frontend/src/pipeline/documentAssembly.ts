// The document pass over processed blocks, in document order: heading ids de-duplicated across
// the whole document, footnote numbers in the order of first reference, repeat suffixes of
// references, and the blocks' HTML joined as the whole-text run joins top-level nodes. A pass
// can go back to before any of its blocks, so that after an edit it resumes at the first block
// that changed instead of going over the whole document again.
import type { Heading } from './heading';
import type { BlockHeading } from './blockProcessor';
import { GivenIds, type GivenMark } from './headingIdPlugin';
import { fillPlaceholders, findPlaceholders, type Placeholder } from './placeholders';

export interface AssembledBlock {
  html: string;
  hasContent: boolean;
  headings: BlockHeading[];
  footnoteCalls: string[];
}

/**
 * What a block keeps for its next passes: the places of its placeholders, found once, and its
 * last part with the values it was filled with. A part made again from the same values is the
 * same string, which the page then finds unchanged at once.
 */
export interface PlaceholderPlaces {
  placeholders?: Placeholder[];
  part?: { values: string; html: string };
}

interface BlockValues {
  headingIds: string[];
  numbers: number[];
  suffixes: string[];
}

/** A block the pass took, and what it changed, so that the pass can go back to before it. */
interface Taken {
  serial: number;
  places: PlaceholderPlaces;
  given: GivenMark;
  parts: number;
  headings: number;
  /** The footnotes it numbered first, and those whose references it counted, with repeats. */
  numbered: string[];
  referenced: string[];
  /** Its values were the first kept for its serial. */
  valuesKept: boolean;
}

/** Carries the document pass from block to block, so a leading part can be finished first. */
export class DocumentPass {
  private readonly given = new GivenIds();
  private readonly footnoteNumbers = new Map<string, number>();
  private readonly referenceCounts = new Map<string, number>();
  private readonly values = new Map<number, BlockValues>();
  private readonly parts: string[] = [];
  private readonly taken: Taken[] = [];
  /**
   * The footnote section as last filled in, with what it was made from: made again from the
   * same, it is the same string. Made anew each time, the 1 MB document's section (270,000
   * characters) was compared with the one sent before character by character at every save.
   */
  private section?: { source: string; places: PlaceholderPlaces };
  readonly headings: Heading[] = [];

  /**
   * How many of the first `count` of `blocks` it took as they are, from the first: each one
   * with the `places` it was added with (a block from the cache keeps them).
   */
  sharedStart(blocks: readonly PlaceholderPlaces[], count: number): number {
    const most = Math.min(count, blocks.length, this.taken.length);
    let shared = 0;
    while (shared < most && this.taken[shared].places === blocks[shared]) shared++;
    return shared;
  }

  /** How many blocks it took. */
  get length(): number {
    return this.taken.length;
  }

  /** Goes back to before its `count`-th block, as if it had taken the first `count` alone. */
  rewind(count: number): void {
    if (count >= this.taken.length) return;
    const first = this.taken[count];
    for (let index = this.taken.length - 1; index >= count; index--) {
      const taken = this.taken[index];
      for (const id of taken.numbered) this.footnoteNumbers.delete(id);
      for (const id of taken.referenced) {
        const left = this.referenceCounts.get(id)! - 1;
        if (left === 0) this.referenceCounts.delete(id);
        else this.referenceCounts.set(id, left);
      }
      if (taken.valuesKept) this.values.delete(taken.serial);
    }
    this.given.rewind(first.given);
    this.parts.length = first.parts;
    this.headings.length = first.headings;
    this.taken.length = count;
  }

  /**
   * Takes the next block of the document, processed as run `serial` (its placeholders name
   * it); `places` keeps where they are.
   */
  add(serial: number, block: AssembledBlock, places: PlaceholderPlaces = {}): void {
    const taken: Taken = {
      serial,
      places,
      given: this.given.mark(),
      parts: this.parts.length,
      headings: this.headings.length,
      numbered: [],
      referenced: [],
      valuesKept: !this.values.has(serial),
    };
    this.taken.push(taken);
    const headingIds = block.headings.map((heading) => {
      // The fallback id counts the headings before it in the document.
      const id = this.given.unique(heading.slug || `heading-${this.headings.length}`);
      this.headings.push({ level: heading.level, text: heading.text, id });
      return id;
    });
    const numbers: number[] = [];
    const suffixes: string[] = [];
    for (const identifier of block.footnoteCalls) {
      const id = identifier.toUpperCase();
      let number = this.footnoteNumbers.get(id);
      if (number === undefined) {
        number = this.footnoteNumbers.size + 1;
        this.footnoteNumbers.set(id, number);
        taken.numbered.push(id);
      }
      taken.referenced.push(id);
      const count = (this.referenceCounts.get(id) ?? 0) + 1;
      this.referenceCounts.set(id, count);
      numbers.push(number);
      suffixes.push(count > 1 ? `-${count}` : '');
    }
    const own = { headingIds, numbers, suffixes };
    // A block text found twice in the document is one processed block: its own HTML takes each
    // time's values, the footnote section (which shows the first definition) the first time's.
    if (taken.valuesKept) this.values.set(serial, own);
    if (!block.hasContent) return;
    // A last block made with the footnote section also holds other blocks' placeholders.
    const of = (other: number) => (other === serial ? own : this.valuesOf(other));
    // Each part after the first takes the line break that joins it to the one before, so
    // every part is whole top-level nodes and the parts joined are the document's HTML.
    this.parts.push(this.filled(places, block.html, this.parts.length === 0 ? '' : '\n', of));
  }

  /**
   * The HTML of the blocks taken so far, one part per block, and the footnote section after
   * them when given; joined without a separator they are the document's HTML.
   */
  htmlParts(footnoteSection = ''): string[] {
    if (footnoteSection === '') return [...this.parts];
    if (this.section?.source !== footnoteSection) {
      this.section = { source: footnoteSection, places: {} };
    }
    const section = this.filled(this.section.places, footnoteSection, '\n', (serial) =>
      this.valuesOf(serial),
    );
    return [...this.parts, section];
  }

  /**
   * `lead` and `html` with its placeholders filled in: the string kept in `places` while the
   * values are those it was made with.
   */
  private filled(
    places: PlaceholderPlaces,
    html: string,
    lead: string,
    of: (serial: number) => BlockValues,
  ): string {
    places.placeholders ??= findPlaceholders(html);
    const values = this.valuesFor(places.placeholders, of);
    const key = `${lead}${values.join('\u0000')}`;
    if (places.part?.values !== key) {
      places.part = {
        values: key,
        html: lead + fillPlaceholders(html, places.placeholders, values),
      };
    }
    return places.part.html;
  }

  /** What each placeholder stands for, in order. */
  private valuesFor(placeholders: Placeholder[], of: (serial: number) => BlockValues): string[] {
    return placeholders.map(({ kind, serial, index }) => {
      const values = of(serial);
      if (kind === 'h') return values.headingIds[index];
      if (kind === 'r') return values.suffixes[index];
      return String(values.numbers[index]);
    });
  }

  private valuesOf(serial: number): BlockValues {
    const values = this.values.get(serial);
    if (values === undefined) throw new Error(`no block ${serial} in this document`);
    return values;
  }
}
