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

import { textEnds, type TextEnds } from './textEnds';

export interface BlockSizes {
  /** Blocks smaller than this are not cut, so the fixed cost per block stays small. */
  min: number;
  /** A block reaching this size is cut at the next possible cut, hash or not. */
  max: number;
}

export const BLOCK_SIZES: BlockSizes = { min: 1024, max: 8192 };
/** Past this much text without a cut, the fence tracking is taken to be confused and reset. */
const TRACKING_LIMIT = 65536;

// Sticky: tried at a line's start. A list item marker ends with a blank or the line.
const LIST_ITEM = /(?:[-+*]|\d{1,9}[.)])(?:[ \t\r\n]|$)/y;
/** First characters of the lines that may open what the tracker follows. */
const OPENERS = new Set([0x60, 0x7e, 0x24, 0x3c]);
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

const closingLines = new Map<string, RegExp>();

/** The line that closes a fence opened with `length` times `marker` (or at least as many). */
function closingLine(marker: string, length: number): RegExp {
  const key = `${marker}${length}`;
  let closing = closingLines.get(key);
  if (closing === undefined) {
    closing = new RegExp(`^ {0,3}\\${marker}{${length},}[ \\t]*$`);
    closingLines.set(key, closing);
  }
  return closing;
}

/** A rough view of the fences open at the start of each line: top-level ones only. */
class FenceTracker {
  // The line that closes the open fenced code, math or HTML block, if any.
  private closing: RegExp | null = null;
  private openContainers = 0;

  quiet(): boolean {
    return this.closing === null && this.openContainers === 0;
  }

  /** No open block waits for its closing line (only such lines need a look). */
  idle(): boolean {
    return this.closing === null;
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
        this.closing = closingLine(fence[1][0], fence[1].length);
      }
    } else if (first === 0x24) {
      const math = MATH_FENCE.exec(line);
      if (math) this.closing = closingLine('$', math[1].length);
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
function taken(text: string, start: number, end: number): boolean {
  let hash = 0x811c9dc5;
  const stop = Math.min(end, start + 64);
  for (let i = start; i < stop; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
  return (hash >>> 0) % 4 === 0;
}

const SPACE = 0x20;
const TAB = 0x09;
const LINE_FEED = 0x0a;
const CARRIAGE_RETURN = 0x0d;

/**
 * The offsets where the blocks of `text` start: 0 first, then ascending. Each block runs to the
 * next offset or to the end of the text; a text without a possible cut is one block.
 */
export function blockStarts(text: string, sizes: BlockSizes = BLOCK_SIZES): number[] {
  const starts = [0];
  scan(text, sizes, starts);
  return starts;
}

/** A text and its block starts, as `blockStarts` gave them. */
export interface SplitText {
  text: string;
  starts: number[];
}

/**
 * What `blockStarts(text, sizes)` gives, found from the starts of an earlier version of the
 * text, and from `ends` when they are known: only the lines from the last cut before the first
 * change up to the first cut after the last one are scanned. At a cut nothing is open, so the
 * scan's state there is always the same: a scan resumed at a cut goes on as the whole one
 * would, and once it takes a cut in the unchanged end that the earlier text had too, the rest
 * is the earlier rest.
 */
export function blockStartsAfterEdit(
  before: SplitText,
  text: string,
  sizes: BlockSizes = BLOCK_SIZES,
  ends?: TextEnds,
): number[] {
  const old = before.text;
  const { kept: prefix, keptEnd: suffix } = ends ?? textEnds(old, text);
  if (prefix === old.length && prefix === text.length) return before.starts.slice();
  // A cut is decided from the lines before it and the first 64 characters of its own line.
  let kept = 1;
  while (kept < before.starts.length && before.starts[kept] + 65 <= prefix) kept++;
  const starts = before.starts.slice(0, kept);
  const shift = text.length - old.length;
  const unchangedFrom = text.length - suffix;
  let rest = -1;
  scan(text, sizes, starts, (cut) => {
    if (cut < unchangedFrom) return false;
    rest = sortedIndexOf(before.starts, cut - shift);
    return rest >= 0;
  });
  if (rest >= 0)
    for (let i = rest + 1; i < before.starts.length; i++) starts.push(before.starts[i] + shift);
  return starts;
}

function sortedIndexOf(values: number[], value: number): number {
  let low = 0;
  let high = values.length - 1;
  while (low <= high) {
    const middle = (low + high) >>> 1;
    if (values[middle] === value) return middle;
    if (values[middle] < value) low = middle + 1;
    else high = middle - 1;
  }
  return -1;
}

/**
 * Adds the cuts of `text` after the last of `starts`, from that cut on (a fresh scan from 0
 * when it is 0), until the end or until `stop` says so of a cut just taken.
 */
function scan(
  text: string,
  sizes: BlockSizes,
  starts: number[],
  stop?: (cut: number) => boolean,
): void {
  const fences = new FenceTracker();
  let lineStart = starts[starts.length - 1];
  // At a cut the line before was blank; the text's start has no line before it.
  let previousBlank = lineStart > 0;
  let lastPossible = lineStart;
  const length = text.length;
  // A plain loop over the characters: this runs over every line of every render.
  while (lineStart < length) {
    let end = lineStart;
    let blank = true;
    for (; end < length; end++) {
      const code = text.charCodeAt(end);
      if (code === LINE_FEED || code === CARRIAGE_RETURN) break;
      if (code !== SPACE && code !== TAB) blank = false;
    }
    let next = end;
    if (next < length) {
      next +=
        text.charCodeAt(next) === CARRIAGE_RETURN && text.charCodeAt(next + 1) === LINE_FEED
          ? 2
          : 1;
    }
    const first = text.charCodeAt(lineStart);
    if (previousBlank && !blank && first !== SPACE && first !== TAB) {
      LIST_ITEM.lastIndex = lineStart;
      if (!LIST_ITEM.test(text)) {
        if (!fences.quiet() && lineStart - lastPossible >= TRACKING_LIMIT) fences.reset();
        if (fences.quiet()) {
          lastPossible = lineStart;
          const size = lineStart - starts[starts.length - 1];
          // A resumed scan begins at a cut that is in already.
          const cut =
            size > 0 && (size >= sizes.max || (size >= sizes.min && taken(text, lineStart, end)));
          if (cut) {
            starts.push(lineStart);
            if (stop?.(lineStart)) return;
          }
        }
      }
    }
    if (!blank && (!fences.idle() || OPENERS.has(first))) fences.line(text.slice(lineStart, end));
    previousBlank = blank;
    lineStart = next;
  }
}

/** The text cut into its blocks; joined, they give the text back. */
export function splitBlocks(text: string, sizes: BlockSizes = BLOCK_SIZES): string[] {
  const starts = blockStarts(text, sizes);
  return starts.map((start, index) => text.slice(start, starts[index + 1] ?? text.length));
}
