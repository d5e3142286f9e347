export { default as DocumentView } from './DocumentView';
export { default as SearchBar } from './SearchBar';
export { default as DocumentFailureBoundary } from './DocumentFailureBoundary';
