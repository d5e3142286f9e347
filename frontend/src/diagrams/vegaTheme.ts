import type { Theme } from '../store';

/** The embedder's theme for the page's: its dark theme, or none for the light page. */
export function vegaTheme(theme: Theme): 'dark' | undefined {
  return theme === 'dark' ? 'dark' : undefined;
}
