import type { Theme } from '../store';

/** The other theme: what the toggle button and its shortcut switch to. */
export function toggledTheme(theme: string): Theme {
  return theme === 'light' ? 'dark' : 'light';
}
