export { markdownProcessor } from './markdownProcessor';
export { renderMarkdown, type RenderedDocument } from './renderMarkdown';
export { headingIdPlugin } from './headingIdPlugin';
export { makeHeadingSlug } from './headingSlug';
export type { Heading } from './heading';
