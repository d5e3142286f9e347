import type { Theme } from '../store';

/**
 * Turns drawn charts back into their source blocks and draws every pending one for the
 * theme, stopping once `isCancelled` reads true. Charts are not drawn yet: the pass ends at once.
 */
export async function rerenderVega(
  _container: HTMLElement,
  _theme: Theme,
  _isCancelled: () => boolean = () => false,
): Promise<void> {}
