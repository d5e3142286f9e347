export { markdownProcessor } from './markdownProcessor';
export { headingIdPlugin, collectedHeadings } from './headingIdPlugin';
export { makeHeadingSlug } from './headingSlug';
export { useMarkdownRenderer } from './useMarkdownRenderer';
export { createPipelinePool, pipelinePoolSize } from './workerPool';
export type { PipelinePool, PipelinePoolOptions, RenderRequestOptions } from './workerPool';
export type { RenderedDocument } from './documentRenderer';
