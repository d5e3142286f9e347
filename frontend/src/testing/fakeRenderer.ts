// The Markdown renderer of the tests: Node has no page workers, so the whole text runs on this
// thread, as one part.
import { renderMarkdown } from '../pipeline';
import { setMarkdownRenderer, type MarkdownRenderer } from '../documents';

export const inThreadRenderer: MarkdownRenderer = {
  async render(text) {
    const { html, headings } = await renderMarkdown(text);
    return { parts: html === '' ? [] : [html], headings };
  },
  forget() {},
};

/** Makes the page render with `renderer`; gives back the undo. */
export function installMarkdownRenderer(renderer: MarkdownRenderer = inThreadRenderer): () => void {
  setMarkdownRenderer(renderer);
  return () => setMarkdownRenderer(null);
}
