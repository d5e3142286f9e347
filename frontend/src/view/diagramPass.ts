import type { Theme } from '../store';
import { rerenderMermaid, rerenderVega } from '../diagrams';

/** One run of the diagram and chart drawing over the document's live content. */
export interface DiagramPass {
  cancel(): void;
}

/**
 * Cancels the pass before and starts a new one: diagrams and charts side by side, each told
 * to stop once this pass is cancelled. Failures of a cancelled pass are not reported.
 */
export function renderDocumentDiagrams(
  container: HTMLElement,
  theme: Theme,
  previous: DiagramPass | null,
): DiagramPass {
  previous?.cancel();
  let cancelled = false;
  const isCancelled = () => cancelled;
  rerenderMermaid(container, theme, isCancelled).catch((error: unknown) => {
    if (!cancelled) console.error('Mermaid render failed', error);
  });
  rerenderVega(container, theme, isCancelled).catch((error: unknown) => {
    if (!cancelled) console.error('Vega render failed', error);
  });
  return {
    cancel() {
      cancelled = true;
    },
  };
}
