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

export interface PlaceholderValues {
  headingId(serial: number, index: number): string;
  referenceSuffix(serial: number, index: number): string;
  referenceNumber(serial: number, index: number): string;
}

const IN_HTML = /&#x0;([hr])(\d+)\.(\d+)&#x0;|\u0000n(\d+)\.(\d+)\u0000/g;

/** The HTML with every placeholder replaced by its value. */
export function fillPlaceholders(html: string, values: PlaceholderValues): string {
  if (!html.includes(NUL) && !html.includes(NUL_IN_ATTRIBUTE)) return html;
  return html.replace(IN_HTML, (_, kind, serial, index, numberSerial, numberIndex) => {
    if (numberSerial !== undefined) return values.referenceNumber(+numberSerial, +numberIndex);
    return kind === 'h'
      ? values.headingId(+serial, +index)
      : values.referenceSuffix(+serial, +index);
  });
}
