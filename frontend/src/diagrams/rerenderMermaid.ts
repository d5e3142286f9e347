import type { Theme } from '../store';

/**
 * Turns drawn diagrams back into their source blocks and draws every pending one for the
 * theme, stopping once `isCancelled` reads true. Diagrams are not drawn yet: the pass ends at once.
 */
export async function rerenderMermaid(
  _container: HTMLElement,
  _theme: Theme,
  _isCancelled: () => boolean = () => false,
): Promise<void> {}
