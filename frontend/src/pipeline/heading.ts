/** One heading of a document, in document order; `id` is the heading element's id. */
export interface Heading {
  level: number;
  text: string;
  id: string;
}
