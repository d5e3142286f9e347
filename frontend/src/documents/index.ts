export { loadFile, handleOpenFile } from './loadFile';
export {
  openInitialFile,
  prefetchInitialFile,
  subscribeDocumentEvents,
  watchActiveTab,
} from './documentEvents';
export { isMarkdownPath } from './isMarkdownPath';
export { useMarkdownRenderer } from './useMarkdownRenderer';
export { failureMessage } from './failureMessage';
export { useOpenFailure } from './openFailure';
export {
  startMarkdownRenderer,
  setMarkdownRenderer,
  type MarkdownRenderer,
} from './markdownRenderer';
