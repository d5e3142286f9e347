// Stand-ins for what only the whole document decides: heading ids (de-duplicated in document
// order), footnote numbers and the suffix of a repeated footnote reference's id. A block is
// processed with these in its HTML and the document pass puts the real values in.
//
// They are wrapped in NUL characters, which no document can bring into the HTML: the Markdown
// parser turns every NUL of the text, and every character reference to 0, into U+FFFD. In text
// the writer keeps a NUL as it is, in attribute values it writes "&#x0;".
// Each names the block by its serial number and the item by its index in that block.

const NUL = '\u0000';
const NUL_IN_ATTRIBUTE = '&#x0;';

/** The id of the block's `index`-th heading. */
export function headingIdPlaceholder(serial: number, index: number): string {
  return `${NUL}h${serial}.${index}${NUL}`;
}

/** Appended to the id of the block's `index`-th footnote reference: "" or "-k". */
export function referenceSuffixPlaceholder(serial: number, index: number): string {
  return `${NUL}r${serial}.${index}${NUL}`;
}

/** The text of the block's `index`-th footnote reference: its footnote's number. */
export function referenceNumberPlaceholder(serial: number, index: number): string {
  return `${NUL}n${serial}.${index}${NUL}`;
}

/** Where a placeholder stands in a piece of HTML, and what it stands for. */
export interface Placeholder {
  start: number;
  end: number;
  kind: 'h' | 'r' | 'n';
  serial: number;
  index: number;
}

// eslint-disable-next-line no-control-regex -- NUL characters delimit the placeholders
const IN_HTML = /&#x0;([hr])(\d+)\.(\d+)&#x0;|\u0000n(\d+)\.(\d+)\u0000/g;

/** The placeholders of `html`, in order. */
export function findPlaceholders(html: string): Placeholder[] {
  const found: Placeholder[] = [];
  if (!html.includes(NUL) && !html.includes(NUL_IN_ATTRIBUTE)) return found;
  for (const match of html.matchAll(IN_HTML)) {
    const [text, kind, serial, index, numberSerial, numberIndex] = match;
    found.push({
      start: match.index,
      end: match.index + text.length,
      kind: numberSerial === undefined ? (kind as 'h' | 'r') : 'n',
      serial: Number(numberSerial ?? serial),
      index: Number(numberIndex ?? index),
    });
  }
  return found;
}

/**
 * The HTML with its placeholders (as `findPlaceholders` gave them) replaced by their values, in
 * order: pieces of the HTML between them, so that the text is copied once, when the document
 * is joined.
 */
export function fillPlaceholders(
  html: string,
  placeholders: Placeholder[],
  values: string[],
): string {
  if (placeholders.length === 0) return html;
  let filled = '';
  let from = 0;
  placeholders.forEach(({ start, end }, at) => {
    filled += html.slice(from, start) + values[at];
    from = end;
  });
  return filled + html.slice(from);
}
