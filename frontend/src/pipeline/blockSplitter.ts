// Where a document's text may be cut into blocks that are processed on their own.
//
// A cut goes only at the start of a line that follows a blank line, begins in its first column
// with something other than white space and does not begin a list item. After a blank line such
// a line continues none of the blocks before it (lists, block quotes, footnote definitions,
// tables, paragraphs, indented code and HTML blocks that end at a blank line are all closed by
// it), with one exception: a fenced code, math or HTML block that waits for its closing marker.
// Whether one is open is proven when the block before the cut is processed: a probe line is put
// after it and must come out as a paragraph of its own (blockProcessor.ts). The tracking of
// fences below only keeps such failed cuts rare; it never has to be right.
//
// Among the possible cuts, the ones taken depend on the line itself (a hash) and on the size
// since the previous cut, so an edit moves no cut other than its neighbours' and the blocks
// around an edited one keep their text, which the block cache relies on.

export interface BlockSizes {
  /** Blocks smaller than this are not cut, so the fixed cost per block stays small. */
  min: number;
  /** A block reaching this size is cut at the next possible cut, hash or not. */
  max: number;
}

export const BLOCK_SIZES: BlockSizes = { min: 1024, max: 8192 };
/** Past this much text without a cut, the fence tracking is taken to be confused and reset. */
const TRACKING_LIMIT = 65536;

const LINE_END = /\r\n?|\n/g;
const BLANK = /^[ \t]*$/;
const LIST_ITEM = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
const CODE_FENCE = /^(`{3,}|~{3,})(.*)$/;
const MATH_FENCE = /^(\${2,})[^$]*$/;
const HTML_WITH_END: [RegExp, RegExp][] = [
  [/^<(?:script|pre|style|textarea)(?=[\s>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^<!--/, /-->/],
  [/^<\?/, /\?>/],
  [/^<![A-Za-z]/, />/],
  [/^<!\[CDATA\[/, /\]\]>/],
];
// Elements whose open tag on a line of its own is commonly closed only after blank lines and
// Markdown in between (`<div>`, `<details>`, …); inline ones are mostly closed on their line.
const CONTAINER_TAG =
  /<(\/?)(div|details|table|section|blockquote|center|dl|figure|ul|ol)(?=[\s>/])/gi;

/** A rough view of the fences open at the start of each line: top-level ones only. */
class FenceTracker {
  // The line that closes the open fenced code, math or HTML block, if any.
  private closing: RegExp | null = null;
  private openContainers = 0;

  quiet(): boolean {
    return this.closing === null && this.openContainers === 0;
  }

  reset(): void {
    this.closing = null;
    this.openContainers = 0;
  }

  line(line: string): void {
    if (this.closing !== null) {
      if (this.closing.test(line)) this.closing = null;
      return;
    }
    // Openers count only in the first column: indented ones mostly sit in list items, whose
    // end closes them without a closing line, which would leave this view turned inside out.
    const first = line.charCodeAt(0);
    if (first === 0x60 || first === 0x7e) {
      const fence = CODE_FENCE.exec(line);
      if (fence && !(first === 0x60 && fence[2].includes('`'))) {
        const marker = first === 0x60 ? '`' : '~';
        this.closing = new RegExp(`^ {0,3}${marker}{${fence[1].length},}[ \\t]*$`);
      }
    } else if (first === 0x24) {
      const math = MATH_FENCE.exec(line);
      if (math) this.closing = new RegExp(`^ {0,3}\\\${${math[1].length},}[ \\t]*$`);
    } else if (first === 0x3c) {
      for (const [start, end] of HTML_WITH_END) {
        const opened = start.exec(line);
        if (opened) {
          if (!end.test(line.slice(opened[0].length))) this.closing = end;
          return;
        }
      }
      for (const tag of line.matchAll(CONTAINER_TAG)) this.openContainers += tag[1] ? -1 : 1;
      if (this.openContainers < 0) this.openContainers = 0;
    }
  }
}

// FNV-1a over the start of the line: which possible cuts are taken depends on the text there.
function taken(line: string): boolean {
  let hash = 0x811c9dc5;
  const end = Math.min(line.length, 64);
  for (let i = 0; i < end; i++) hash = Math.imul(hash ^ line.charCodeAt(i), 0x01000193);
  return (hash >>> 0) % 4 === 0;
}

/**
 * The offsets where the blocks of `text` start: 0 first, then ascending. Each block runs to the
 * next offset or to the end of the text; a text without a possible cut is one block.
 */
export function blockStarts(text: string, sizes: BlockSizes = BLOCK_SIZES): number[] {
  const starts = [0];
  const fences = new FenceTracker();
  let previousBlank = false;
  let lastPossible = 0;
  let lineStart = 0;
  while (lineStart < text.length) {
    LINE_END.lastIndex = lineStart;
    const end = LINE_END.exec(text);
    const contentEnd = end ? end.index : text.length;
    const next = end ? end.index + end[0].length : text.length;
    const line = text.slice(lineStart, contentEnd);
    const blank = BLANK.test(line);
    if (previousBlank && !blank && line[0] !== ' ' && line[0] !== '\t' && !LIST_ITEM.test(line)) {
      if (!fences.quiet() && lineStart - lastPossible >= TRACKING_LIMIT) fences.reset();
      if (fences.quiet()) {
        lastPossible = lineStart;
        const size = lineStart - starts[starts.length - 1];
        if (size >= sizes.max || (size >= sizes.min && taken(line))) starts.push(lineStart);
      }
    }
    fences.line(line);
    previousBlank = blank;
    lineStart = next;
  }
  return starts;
}

/** The text cut into its blocks; joined, they give the text back. */
export function splitBlocks(text: string, sizes: BlockSizes = BLOCK_SIZES): string[] {
  const starts = blockStarts(text, sizes);
  return starts.map((start, index) => text.slice(start, starts[index + 1] ?? text.length));
}
