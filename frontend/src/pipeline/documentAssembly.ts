// The document pass over processed blocks, in document order: heading ids de-duplicated across
// the whole document, footnote numbers in the order of first reference, repeat suffixes of
// references, and the blocks' HTML joined as the whole-text run joins top-level nodes.
import type { Heading } from './heading';
import type { BlockHeading } from './blockProcessor';
import { GivenIds } from './headingIdPlugin';
import { fillPlaceholders, findPlaceholders, type Placeholder } from './placeholders';

export interface AssembledBlock {
  serial: number;
  html: string;
  hasContent: boolean;
  headings: BlockHeading[];
  footnoteCalls: string[];
}

/** Where a block keeps the places of its placeholders, found once for all its passes. */
export interface PlaceholderPlaces {
  placeholders?: Placeholder[];
}

interface BlockValues {
  headingIds: string[];
  numbers: number[];
  suffixes: string[];
}

/** Carries the document pass from block to block, so a leading part can be finished first. */
export class DocumentPass {
  private readonly given = new GivenIds();
  private headingCounter = 0;
  private readonly footnoteNumbers = new Map<string, number>();
  private readonly referenceCounts = new Map<string, number>();
  private readonly values = new Map<number, BlockValues>();
  private readonly parts: string[] = [];
  readonly headings: Heading[] = [];

  /**
   * Takes the next block of the document; `places` keeps where its placeholders are.
   */
  add(block: AssembledBlock, places: PlaceholderPlaces = {}): void {
    const headingIds = block.headings.map((heading) => {
      const id = this.given.unique(heading.slug || `heading-${this.headingCounter}`);
      this.headingCounter += 1;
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
      }
      const count = (this.referenceCounts.get(id) ?? 0) + 1;
      this.referenceCounts.set(id, count);
      numbers.push(number);
      suffixes.push(count > 1 ? `-${count}` : '');
    }
    const values = { headingIds, numbers, suffixes };
    // A block text found twice in the document is one processed block: its own HTML takes each
    // time's values, the footnote section (which shows the first definition) the first time's.
    if (!this.values.has(block.serial)) this.values.set(block.serial, values);
    if (!block.hasContent) return;
    places.placeholders ??= findPlaceholders(block.html);
    // A last block made with the footnote section also holds other blocks' placeholders.
    const of = (serial: number) => (serial === block.serial ? values : this.valuesOf(serial));
    // Each part after the first takes the line break that joins it to the one before, so
    // every part is whole top-level nodes and the parts joined are the document's HTML.
    const html = this.filled(block.html, places.placeholders, of);
    this.parts.push(this.parts.length === 0 ? html : `\n${html}`);
  }

  /**
   * The HTML of the blocks taken so far, one part per block, and the footnote section after
   * them when given; joined without a separator they are the document's HTML.
   */
  htmlParts(footnoteSection = ''): string[] {
    if (footnoteSection === '') return [...this.parts];
    const placeholders = findPlaceholders(footnoteSection);
    const section = this.filled(footnoteSection, placeholders, (serial) => this.valuesOf(serial));
    return [...this.parts, `\n${section}`];
  }

  private filled(
    html: string,
    placeholders: Placeholder[],
    of: (serial: number) => BlockValues,
  ): string {
    return fillPlaceholders(html, placeholders, {
      headingId: (serial, index) => of(serial).headingIds[index],
      referenceNumber: (serial, index) => String(of(serial).numbers[index]),
      referenceSuffix: (serial, index) => of(serial).suffixes[index],
    });
  }

  private valuesOf(serial: number): BlockValues {
    const values = this.values.get(serial);
    if (values === undefined) throw new Error(`no block ${serial} in this document`);
    return values;
  }
}
