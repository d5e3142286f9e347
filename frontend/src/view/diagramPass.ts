import type { Theme } from '../store';
import { rerenderMermaid, rerenderVega } from '../diagrams';

/** One run of the diagram and chart drawing over the document's live content. */
export interface DiagramPass {
  cancel(): void;
}

// Every diagram or chart block, and every drawing made of one, stands in a part of the HTML
// that names its class: a document whose parts name none has nothing to draw, and its passes
// are not started (each would look through the whole content to find that out).
const DRAWN_CLASSES = ['language-mermaid', 'language-vega'];

/**
 * What is known of the parts last looked at: a long document re-rendered after a save is
 * mostly the same strings, and looking through all of its HTML again took tens of milliseconds.
 */
let looked = new Map<string, boolean>();

function mayHoldDrawings(parts: readonly string[]): boolean {
  const known = looked;
  looked = new Map();
  let any = false;
  for (const part of parts) {
    let holds = known.get(part);
    holds ??= DRAWN_CLASSES.some((name) => part.includes(name));
    looked.set(part, holds);
    any ||= holds;
  }
  return any;
}

/**
 * Cancels the pass before and starts a new one over the container, which shows `parts`:
 * diagrams and charts side by side, each told to stop once this pass is cancelled. Failures of
 * a cancelled pass are not reported.
 */
export function renderDocumentDiagrams(
  container: HTMLElement,
  theme: Theme,
  previous: DiagramPass | null,
  parts: readonly string[],
): DiagramPass {
  previous?.cancel();
  let cancelled = false;
  if (!mayHoldDrawings(parts)) return { cancel: () => {} };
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
