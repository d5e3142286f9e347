import type { Theme } from '../store';
import { renderMermaidBlocks } from './renderMermaidBlocks';
import { sourceBlock } from './sourceBlock';

/**
 * Turns drawn diagrams back into their source blocks and draws every pending one for the
 * theme, stopping once `isCancelled` reads true. Error blocks stay as they are.
 */
export async function rerenderMermaid(
  container: HTMLElement,
  theme: Theme,
  isCancelled: () => boolean = () => false,
): Promise<void> {
  if (isCancelled()) return;
  for (const drawing of container.querySelectorAll('.mermaid-diagram[data-mermaid-source]')) {
    const source = drawing.getAttribute('data-mermaid-source') ?? '';
    drawing.replaceWith(sourceBlock('language-mermaid', source));
  }
  return renderMermaidBlocks(container, theme, isCancelled);
}
