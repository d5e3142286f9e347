import { createPipelinePool, type RenderedParts, type RenderRequestOptions } from '../pipeline';

/** What renders documents for the page: the pipeline workers, or a stand-in in tests. */
export interface MarkdownRenderer {
  /** Resolves with null when a later render made this one moot. */
  render(text: string, options: RenderRequestOptions): Promise<RenderedParts | null>;
  /** Lets go of what is kept for the document (its tab was closed). */
  forget(documentKey: string): void;
}

let renderer: MarkdownRenderer | null = null;

/**
 * Starts the pipeline workers once, at start-up: they load while the first file is read.
 * The page's own thread never runs the Markdown pipeline.
 */
export function startMarkdownRenderer(): void {
  renderer ??= createPipelinePool();
}

/** Puts a stand-in in place of the workers (for test doubles); null takes it away. */
export function setMarkdownRenderer(stand: MarkdownRenderer | null): void {
  renderer = stand;
}

/** Lets the renderer drop what it keeps for a closed tab; nothing to do when none runs. */
export function forgetDocument(documentKey: string): void {
  renderer?.forget(documentKey);
}

export function markdownRenderer(): MarkdownRenderer {
  if (renderer === null) throw new Error('the Markdown renderer was not started');
  return renderer;
}
