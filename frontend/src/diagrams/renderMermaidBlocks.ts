import type { Theme } from '../store';
import { claimBlocks, releaseClaims } from './claims';
import { errorBlock, failureMessage } from './errorBlock';
import { loadMermaid } from './loadMermaid';
import { safeDrawing } from './safeDrawing';
import { blockTarget } from './sourceBlock';

const CLAIMED = 'data-mermaid-claimed';
const RENDERED = 'data-mermaid-rendered';
const PENDING = `code.language-mermaid:not([${RENDERED}])`;
const UNCLAIMED = `${PENDING}:not([${CLAIMED}])`;

// Render ids stay unique for the page's life, whatever the document.
let mermaidRenderCounter = 0;

function drawingOf(svg: string, source: string): HTMLDivElement {
  const drawing = document.createElement('div');
  drawing.className = 'mermaid-diagram';
  drawing.setAttribute(RENDERED, '1');
  drawing.setAttribute('data-mermaid-source', source);
  drawing.append(safeDrawing(svg));
  return drawing;
}

/**
 * Draws every pending diagram block of the container, one after another, in place of its
 * target. Rejects, before claiming anything, when the library cannot be loaded.
 */
export async function renderMermaidBlocks(
  container: HTMLElement,
  theme: Theme,
  isCancelled: () => boolean = () => false,
): Promise<void> {
  if (isCancelled() || container.querySelector(PENDING) === null) return;
  const mermaid = await loadMermaid(theme);
  if (isCancelled()) return;
  const taken = claimBlocks(container, UNCLAIMED, CLAIMED, isCancelled);
  try {
    for (const code of taken) {
      if (isCancelled()) return;
      if (!code.isConnected) continue;
      const source = code.textContent ?? '';
      const target = blockTarget(code);
      if (!target.isConnected) continue;
      const id = `mermaid-${Date.now()}-${++mermaidRenderCounter}`;
      try {
        const { svg, bindFunctions } = await mermaid.render(id, source);
        if (isCancelled() || !target.isConnected) continue;
        const drawing = drawingOf(svg, source);
        target.replaceWith(drawing);
        bindFunctions?.(drawing);
      } catch (error) {
        if (isCancelled() || !target.isConnected) continue;
        const message = failureMessage(error);
        target.replaceWith(
          errorBlock('mermaid-error', RENDERED, 'Mermaid render error:', message, source),
        );
      }
    }
  } finally {
    // A stopping pass gives its unfinished blocks back.
    if (isCancelled()) releaseClaims(taken, CLAIMED, isCancelled);
  }
}
