import { useCallback, useEffect, useLayoutEffect, useRef } from 'react';
import { selectActiveTab, useAppStore } from '../store';
import { convertFileSrc, open as openWithShell } from '../host';
import { loadFile } from '../documents';
import { SearchHighlights } from './searchHighlights';
import { useSearchOptions } from './searchOptions';
import { scrollToCurrentMatch, syncSearchMatches } from './searchBookkeeping';
import { handleLinkClick } from './linkClicks';
import { resolveLocalImages } from './localImages';
import { renderDocumentDiagrams, type DiagramPass } from './diagramPass';
import { useTabScrollPositions } from './tabScrollPositions';
import { openDocumentAt, showPendingFragment } from './documentFragment';
import { announceDocumentContent } from './documentContent';
import { PartedContent } from './partedContent';
import { DistantBlocks } from './distantBlocks';
import { scrollerOf } from './scroller';
import RenderFailure from './RenderFailure';

const activeDocumentPath = () => selectActiveTab(useAppStore.getState()).currentFile;

export default function DocumentView() {
  const renderedParts = useAppStore((state) => selectActiveTab(state).renderedParts);
  // The leading part comes first: the document is complete only with the whole result.
  const leadingPartOnly = useAppStore((state) => selectActiveTab(state).leadingPartOnly === true);
  const renderFailure = useAppStore((state) => selectActiveTab(state).renderFailure);
  const searchQuery = useAppStore((state) => state.searchQuery);
  const currentMatch = useAppStore((state) => state.currentMatch);
  const theme = useAppStore((state) => state.theme);
  const matchCase = useSearchOptions((state) => state.matchCase);
  const contentRef = useRef<HTMLDivElement>(null);
  const aboveRef = useRef<HTMLDivElement>(null);
  const belowRef = useRef<HTMLDivElement>(null);
  const partedRef = useRef<PartedContent | null>(null);
  // Null where the view does not scroll (no layout): then every block stays rendered.
  const distantRef = useRef<DistantBlocks | null | undefined>(undefined);
  const highlightsRef = useRef<SearchHighlights | null>(null);
  const previousCountRef = useRef<number | null>(null);
  const passRef = useRef<DiagramPass | null>(null);
  const themeRef = useRef(theme);
  const shownPartsRef = useRef(renderedParts);
  shownPartsRef.current = renderedParts;
  themeRef.current = theme;
  const drawnThemeRef = useRef(theme);
  const currentMatchRef = useRef(currentMatch);
  currentMatchRef.current = currentMatch;
  const { cancelRestore, followGrowth, placeWhenComplete } = useTabScrollPositions(contentRef);

  const searchRef = useRef({ query: searchQuery, matchCase, currentMatch });
  searchRef.current = { query: searchQuery, matchCase, currentMatch };

  // The search marks live in the content: new content is marked as it goes in, and a new
  // query or current match changes only the marks it concerns.
  const highlightsOf = useCallback((content: HTMLElement) => {
    highlightsRef.current ??= new SearchHighlights(content);
    return highlightsRef.current;
  }, []);
  const reportCount = useCallback((count: number) => {
    if (previousCountRef.current === count) return;
    previousCountRef.current = count;
    syncSearchMatches(count);
  }, []);
  // The count a call returns can still rise while the index is built in slices: the
  // final one comes once the marks are in, unless the view went meanwhile.
  const reportSettled = useCallback(
    (highlights: SearchHighlights) =>
      void highlights.settled().then((count) => {
        if (highlightsRef.current === highlights) reportCount(count);
      }),
    [reportCount],
  );

  // Before the first paint: the first screen goes in at once, the rest in later tasks.
  // Images are pointed at their files before they go in, so that none asks for its
  // unconverted source; the rest works on the live content.
  useLayoutEffect(() => {
    const content = contentRef.current;
    if (content === null) return;
    const highlights = highlightsOf(content);
    partedRef.current ??= new PartedContent(content);
    if (distantRef.current === undefined) {
      const scroller = scrollerOf(content);
      const above = aboveRef.current!;
      const below = belowRef.current!;
      distantRef.current =
        scroller === null ? null : new DistantBlocks(content, scroller, { above, below });
    }
    const distant = distantRef.current;
    distant?.sizeIs(renderedParts.reduce((total, part) => total + part.length, 0));
    const path = activeDocumentPath();
    let announced = false;
    partedRef.current.show(renderedParts, {
      prepare: (fragment) => resolveLocalImages(fragment, path, convertFileSrc),
      placed: (holder, html, index) => distant?.prepare(holder, html, index),
      inserted: (done) => {
        followGrowth();
        distant?.contentChanged(done);
        if (done) placeWhenComplete();
        reportCount(highlights.contentChanged());
        reportSettled(highlights);
        // The sidebar observes the headings of the first screen, and all of them at the end.
        if (!announced || done) announceDocumentContent(content);
        announced = true;
        // A link such as "other.md#part" asked for a place in this document: shown as soon
        // as its target is in, and again if the page was too short for it then.
        // Not childElementCount: the engine counts a long document's blocks one by one for it.
        const complete = done && !leadingPartOnly && content.firstElementChild !== null;
        if (showPendingFragment(path, complete)) cancelRestore();
        if (!done) return;
        drawnThemeRef.current = themeRef.current;
        passRef.current = renderDocumentDiagrams(
          content,
          themeRef.current,
          passRef.current,
          renderedParts,
        );
        // The current match decides where the view goes, not a tab's earlier offset.
        if (currentMatchRef.current >= 1) cancelRestore();
        scrollToCurrentMatch(content, currentMatchRef.current);
      },
    });
  }, [
    renderedParts,
    leadingPartOnly,
    cancelRestore,
    followGrowth,
    placeWhenComplete,
    highlightsOf,
    reportCount,
    reportSettled,
  ]);

  useLayoutEffect(() => {
    const content = contentRef.current;
    if (content === null) return;
    const highlights = highlightsOf(content);
    reportCount(highlights.update(searchRef.current));
    reportSettled(highlights);
    // The current match decides where the view goes, not a tab's earlier offset.
    if (currentMatch >= 1) cancelRestore();
    scrollToCurrentMatch(content, currentMatch);
  }, [
    searchQuery,
    matchCase,
    currentMatch,
    cancelRestore,
    highlightsOf,
    reportCount,
    reportSettled,
  ]);

  useLayoutEffect(() => () => announceDocumentContent(null), []);

  // A theme change alone keeps the content and draws diagrams and charts again.
  useEffect(() => {
    const content = contentRef.current;
    if (content === null || drawnThemeRef.current === theme) return;
    drawnThemeRef.current = theme;
    passRef.current = renderDocumentDiagrams(
      content,
      theme,
      passRef.current,
      shownPartsRef.current,
    );
  }, [theme]);

  useEffect(() => {
    const content = contentRef.current;
    if (content === null) return;
    const onClick = (event: MouseEvent) =>
      handleLinkClick(event, {
        openExternal: openWithShell,
        openDocument: (path, fragment) => void openDocumentAt(path, fragment, loadFile),
        documentPath: activeDocumentPath,
      });
    content.addEventListener('click', onClick);
    return () => {
      content.removeEventListener('click', onClick);
      partedRef.current?.stop();
      partedRef.current = null;
      distantRef.current?.dispose();
      distantRef.current = undefined;
      highlightsRef.current?.dispose();
      highlightsRef.current = null;
      passRef.current?.cancel();
      passRef.current = null;
    };
  }, []);

  return (
    <div className="p-8 max-w-4xl mx-auto pb-32">
      {renderFailure !== undefined && <RenderFailure message={renderFailure} />}
      <div ref={aboveRef} className="distant-spacer" />
      <div ref={contentRef} className="markdown-body" />
      <div ref={belowRef} className="distant-spacer" />
    </div>
  );
}
