import { useEffect, useRef } from 'react';
import { renderMarkdown } from '../pipeline';
import { selectActiveTab, useAppStore } from '../store';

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
      renderMarkdown(rawMarkdown).then(
        ({ html, headings }) => {
          if (run !== renderSequence.current) return;
          useAppStore.getState().updateActiveTab({ renderedHTML: html, headings });
        },
        (error: unknown) => {
          console.error('Failed to process markdown', error);
        },
      );
    } else if (activeTabId !== null) {
      useAppStore.getState().updateActiveTab({ renderedHTML: '', headings: [] });
    }
  }, [rawMarkdown, activeTabId]);
}
