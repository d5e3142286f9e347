import { useEffect, useRef } from 'react';
import { renderMarkdown, type RenderedDocument } from '../pipeline';
import { selectActiveTab, useAppStore } from '../store';
import { failureMessage } from './failureMessage';

/** Renders the active document's text into the active tab whenever the text or the tab changes. */
export function useMarkdownRenderer(): void {
  const rawMarkdown = useAppStore((state) => selectActiveTab(state).rawMarkdown);
  const activeTabId = useAppStore((state) => state.activeTabId);
  // Number of the latest run; a result whose number is no longer the latest is dropped, so it
  // can land neither in another tab nor over an emptied text.
  const renderSequence = useRef(0);

  useEffect(() => {
    renderSequence.current += 1;
    const run = renderSequence.current;
    if (rawMarkdown !== '') {
      // A text the pipeline cannot take (one that overflows the stack, say) fails this tab
      // alone: it shows why above the HTML it had (none for a new one), and the app and the
      // other tabs go on.
      const failed = (error: unknown) => {
        console.error('Failed to process markdown', error);
        if (run !== renderSequence.current) return;
        useAppStore.getState().updateActiveTab({ renderFailure: failureMessage(error) });
      };
      let rendering: Promise<RenderedDocument>;
      try {
        rendering = renderMarkdown(rawMarkdown);
      } catch (error) {
        failed(error);
        return;
      }
      rendering.then(({ html, headings }) => {
        if (run !== renderSequence.current) return;
        useAppStore
          .getState()
          .updateActiveTab({ renderedHTML: html, headings, renderFailure: undefined });
      }, failed);
    } else if (activeTabId !== null) {
      useAppStore
        .getState()
        .updateActiveTab({ renderedHTML: '', headings: [], renderFailure: undefined });
    }
  }, [rawMarkdown, activeTabId]);
}
