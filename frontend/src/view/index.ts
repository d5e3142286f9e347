export { default as DocumentView } from './DocumentView';
export { default as SearchBar } from './SearchBar';
