export { handleKeyDown, type ShortcutActions } from './shortcuts';
