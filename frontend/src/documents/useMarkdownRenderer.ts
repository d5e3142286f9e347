import { useEffect, useRef } from 'react';
import type { RenderedParts } from '../pipeline';
import { selectActiveTab, useAppStore } from '../store';
import { failureMessage } from './failureMessage';
import { forgetDocument, markdownRenderer } from './markdownRenderer';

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
        useAppStore
          .getState()
          .updateActiveTab({ renderFailure: failureMessage(error), leadingPartOnly: undefined });
      };
      // The leading part is worth showing only in place of nothing: over the tab's earlier
      // HTML it would cut the document short and lose the reader's place.
      const showsNothing = selectActiveTab(useAppStore.getState()).renderedParts.length === 0;
      const onLeadingPart = ({ parts, headings }: RenderedParts) => {
        if (run !== renderSequence.current) return;
        useAppStore
          .getState()
          .updateActiveTab({ renderedParts: parts, leadingPartOnly: true, headings });
      };
      let rendering: Promise<RenderedParts | null>;
      try {
        rendering = markdownRenderer().render(rawMarkdown, {
          documentKey: activeTabId ?? '',
          onLeadingPart: showsNothing ? onLeadingPart : undefined,
        });
      } catch (error) {
        failed(error);
        return;
      }
      rendering.then((result) => {
        if (result === null || run !== renderSequence.current) return;
        useAppStore.getState().updateActiveTab({
          renderedParts: result.parts,
          leadingPartOnly: undefined,
          headings: result.headings,
          renderFailure: undefined,
        });
      }, failed);
    } else if (activeTabId !== null) {
      useAppStore.getState().updateActiveTab({
        renderedParts: [],
        leadingPartOnly: undefined,
        headings: [],
        renderFailure: undefined,
      });
    }
  }, [rawMarkdown, activeTabId]);

  // What the workers keep for a tab goes with the tab.
  useEffect(() => {
    let open = new Set(useAppStore.getState().tabs.map((tab) => tab.id));
    return useAppStore.subscribe((state, before) => {
      if (state.tabs === before.tabs) return;
      const now = new Set(state.tabs.map((tab) => tab.id));
      for (const id of open) if (!now.has(id)) forgetDocument(id);
      open = now;
    });
  }, []);
}
