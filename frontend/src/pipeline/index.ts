export { markdownProcessor } from './markdownProcessor';
export { headingIdPlugin, collectedHeadings } from './headingIdPlugin';
export { makeHeadingSlug } from './headingSlug';
export { useMarkdownRenderer } from './useMarkdownRenderer';
export { isAllowedUrl } from './urlPolicy';
