import type { Theme } from '../store';
import { runBlockPass } from './blockPass';
import { errorBlock, failureMessage } from './errorBlock';
import { loadMermaid, type MermaidLibrary } from './loadMermaid';
import { safeDrawing } from './safeDrawing';

const RENDERED = 'data-mermaid-rendered';
const PENDING = `code.language-mermaid:not([${RENDERED}])`;
const DIAGRAM_BLOCKS = {
  pending: PENDING,
  unclaimed: `${PENDING}:not([data-mermaid-claimed])`,
  claimed: 'data-mermaid-claimed',
};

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

async function drawDiagram(
  mermaid: MermaidLibrary,
  target: Element,
  source: string,
  isCancelled: () => boolean,
): Promise<void> {
  const id = `mermaid-${Date.now()}-${++mermaidRenderCounter}`;
  try {
    const { svg, bindFunctions } = await mermaid.render(id, source);
    if (isCancelled() || !target.isConnected) return;
    const drawing = drawingOf(svg, source);
    target.replaceWith(drawing);
    bindFunctions?.(drawing);
  } catch (error) {
    if (isCancelled() || !target.isConnected) return;
    const message = failureMessage(error);
    target.replaceWith(
      errorBlock('mermaid-error', RENDERED, 'Mermaid render error:', message, source),
    );
  }
}

/**
 * Draws every pending diagram block of the container, one after another, in place of its
 * target. Rejects, before claiming anything, when the library cannot be loaded.
 */
export function renderMermaidBlocks(
  container: HTMLElement,
  theme: Theme,
  isCancelled: () => boolean = () => false,
): Promise<void> {
  const load = () => loadMermaid(theme);
  return runBlockPass(container, DIAGRAM_BLOCKS, isCancelled, load, (mermaid, _, target, source) =>
    drawDiagram(mermaid, target, source, isCancelled),
  );
}
