import type { Theme } from '../store';
import { renderVegaBlocks } from './renderVegaBlocks';
import { sourceBlock } from './sourceBlock';

/**
 * Turns charts back into their source blocks, also one still being drawn, and draws every
 * pending one for the theme, stopping once `isCancelled` reads true. Error blocks stay.
 */
export async function rerenderVega(
  container: HTMLElement,
  theme: Theme,
  isCancelled: () => boolean = () => false,
): Promise<void> {
  if (isCancelled()) return;
  for (const chart of container.querySelectorAll('.vega-chart[data-vega-source]')) {
    const mode = chart.getAttribute('data-vega-mode') ?? 'vega-lite';
    const source = chart.getAttribute('data-vega-source') ?? '';
    chart.replaceWith(sourceBlock(`language-${mode}`, source));
  }
  return renderVegaBlocks(container, theme, isCancelled);
}
