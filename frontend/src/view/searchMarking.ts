// Weaves the in-document search marks into the document's HTML text.
//
// The HTML is cut into tags and the text between them; only text is searched,
// so a match never crosses an element boundary and attributes stay whole.
// Character references in text are matched as the characters they stand for,
// so a query never splits one and "&" or "<" find those characters.

export interface SearchMarking {
  displayHTML: string;
  matchCount: number;
}

export interface SearchMarkingOptions {
  matchCase?: boolean;
}

const CURRENT_COLOUR = '#f97316';
const OTHER_COLOUR = '#fbbf24';

/** The inline style of a search mark, the current match's or another's. */
export function markStyle(current: boolean): string {
  const colour = current ? CURRENT_COLOUR : OTHER_COLOUR;
  return `background-color:${colour};color:#000;border-radius:2px;padding:1px 2px`;
}

export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

export function markSearchMatches(
  renderedHTML: string,
  searchQuery: string,
  currentMatch: number,
  options: SearchMarkingOptions = {},
): SearchMarking {
  if (searchQuery === '' || renderedHTML === '') {
    return { displayHTML: renderedHTML, matchCount: 0 };
  }
  const pattern = new RegExp(escapeRegExp(searchQuery), options.matchCase ? 'g' : 'gi');
  const out: string[] = [];
  let n = 0;
  const markText = (text: string): string => {
    n += 1;
    return `<mark data-search="${n}" style="${markStyle(n === currentMatch)}">${text}</mark>`;
  };

  let pos = 0;
  const length = renderedHTML.length;
  while (pos < length) {
    const tagStart = renderedHTML.indexOf('<', pos);
    const textEnd = tagStart === -1 ? length : tagStart;
    if (textEnd > pos) {
      out.push(markPiece(renderedHTML.slice(pos, textEnd), pattern, markText));
    }
    if (tagStart === -1) break;
    const tagEnd = findTagEnd(renderedHTML, tagStart);
    out.push(renderedHTML.slice(tagStart, tagEnd));
    pos = tagEnd;
  }
  return { displayHTML: out.join(''), matchCount: n };
}

// The rest of a tag after its "<": anything up to the closing ">", where quoted attribute
// values may hold ">". The alternatives start with different characters, so a tag without its
// ">" fails in linear time.
const TAG_REST = /(?:[^"'>]|"[^"]*"|'[^']*')*>/y;

// Returns the index just past the ">" that closes the tag opened at `start`.
// A ">" inside a quoted attribute value does not close it; a comment runs to "-->".
function findTagEnd(html: string, start: number): number {
  if (html.startsWith('<!--', start)) {
    const end = html.indexOf('-->', start + 4);
    return end === -1 ? html.length : end + 3;
  }
  TAG_REST.lastIndex = start + 1;
  return TAG_REST.test(html) ? TAG_REST.lastIndex : html.length;
}

function markPiece(piece: string, pattern: RegExp, markText: (text: string) => string): string {
  if (piece.indexOf('&') === -1) {
    return replaceMatches(
      piece,
      pattern,
      (from, to) => markText(piece.slice(from, to)),
      piece.length,
    );
  }
  const decoded = decodeWithMap(piece);
  const { text, sourceStart, sourceEnd } = decoded;
  // Matches are found in the visible text and written back as the source
  // characters they cover, so each reference stays whole inside or outside a mark.
  const pieces: string[] = [];
  let copied = 0;
  pattern.lastIndex = 0;
  let match: RegExpExecArray | null;
  while ((match = pattern.exec(text)) !== null) {
    if (match[0].length === 0) {
      pattern.lastIndex += 1;
      continue;
    }
    const from = sourceStart[match.index];
    const to = sourceEnd[match.index + match[0].length - 1];
    if (from < copied) continue;
    pieces.push(piece.slice(copied, from), markText(piece.slice(from, to)));
    copied = to;
  }
  if (copied === 0) return piece;
  pieces.push(piece.slice(copied));
  return pieces.join('');
}

function replaceMatches(
  text: string,
  pattern: RegExp,
  mark: (from: number, to: number) => string,
  length: number,
): string {
  pattern.lastIndex = 0;
  let match = pattern.exec(text);
  if (match === null) return text;
  const pieces: string[] = [];
  let copied = 0;
  while (match !== null) {
    const from = match.index;
    const to = from + match[0].length;
    pieces.push(text.slice(copied, from), mark(from, to));
    copied = to;
    match = pattern.exec(text);
  }
  if (copied < length) pieces.push(text.slice(copied));
  return pieces.join('');
}

interface DecodedText {
  text: string;
  // For each UTF-16 unit of `text`, the source range it was written as.
  sourceStart: number[];
  sourceEnd: number[];
}

const NAMED_REFERENCES: Record<string, string> = {
  amp: '&',
  lt: '<',
  gt: '>',
  quot: '"',
  apos: "'",
  nbsp: '\u00a0',
};

// A reference the page cannot name stays one unit that no typed query matches.
const UNKNOWN_REFERENCE = '\ufffc';

const REFERENCE = /&(?:#[xX]([0-9a-fA-F]{1,6})|#([0-9]{1,7})|([a-zA-Z][a-zA-Z0-9]{1,31}));/y;

function decodeWithMap(piece: string): DecodedText {
  let text = '';
  const sourceStart: number[] = [];
  const sourceEnd: number[] = [];
  const push = (chars: string, from: number, to: number) => {
    text += chars;
    for (let k = 0; k < chars.length; k++) {
      sourceStart.push(from);
      sourceEnd.push(to);
    }
  };
  let i = 0;
  while (i < piece.length) {
    const amp = piece.indexOf('&', i);
    const plainEnd = amp === -1 ? piece.length : amp;
    for (; i < plainEnd; i++) push(piece[i], i, i + 1);
    if (amp === -1) break;
    REFERENCE.lastIndex = amp;
    const ref = REFERENCE.exec(piece);
    if (ref === null) {
      push('&', amp, amp + 1);
      i = amp + 1;
      continue;
    }
    const end = amp + ref[0].length;
    push(referenceText(ref), amp, end);
    i = end;
  }
  return { text, sourceStart, sourceEnd };
}

function referenceText(ref: RegExpExecArray): string {
  const code =
    ref[1] !== undefined ? parseInt(ref[1], 16) : ref[2] !== undefined ? parseInt(ref[2], 10) : -1;
  if (code === -1) return NAMED_REFERENCES[ref[3]] ?? UNKNOWN_REFERENCE;
  if (code === 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return UNKNOWN_REFERENCE;
  return String.fromCodePoint(code);
}
