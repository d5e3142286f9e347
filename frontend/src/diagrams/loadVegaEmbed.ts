export type EmbedFunction = (typeof import('vega-embed'))['default'];

// Page-wide for the page's life: the embedder is loaded once, and a failed load stays failed.
let vegaEmbedPromise: Promise<EmbedFunction> | null = null;

/** The chart embedder's embedding function, loaded on first use. */
export function loadVegaEmbed(): Promise<EmbedFunction> {
  vegaEmbedPromise ??= import('./chartModule').then((module) => module.default);
  return vegaEmbedPromise;
}
