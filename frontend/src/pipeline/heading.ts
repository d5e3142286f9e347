/** One heading of a document, in document order; `id` is the heading element's id. */
export interface Heading {
  level: number;
  text: string;
  id: string;
}

/** Whether two headings are the same, field by field. */
export function sameHeading(a: Heading, b: Heading): boolean {
  return a.id === b.id && a.level === b.level && a.text === b.text;
}
