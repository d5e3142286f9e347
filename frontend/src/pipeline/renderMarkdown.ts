import type { Heading } from './heading';
import { markdownProcessor } from './markdownProcessor';

/** What one run of the pipeline makes of a document's text. */
export interface RenderedDocument {
  html: string;
  headings: Heading[];
}

/** Runs the whole text through the processor; each run has a heading list of its own. */
export async function renderMarkdown(text: string): Promise<RenderedDocument> {
  const file = await markdownProcessor.process(text);
  return { html: String(file), headings: file.data.headings ?? [] };
}
