export { default as DocumentView } from './DocumentView';
export { default as SearchBar } from './SearchBar';
export { focusSearchField } from './searchFocus';
export { useDocumentContent } from './documentContent';
export { default as DocumentFailureBoundary } from './DocumentFailureBoundary';
export { scrollIntoPlace } from './distantBlocks';
export { warmDocumentFonts } from './fontWarmup';
