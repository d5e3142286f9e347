import { useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { selectActiveTab, useAppStore } from '../store';
import { convertFileSrc, open as openWithShell } from '../host';
import { loadFile } from '../documents';
import { markSearchMatches } from './searchMarking';
import { useSearchOptions } from './searchOptions';
import { scrollToCurrentMatch, syncSearchMatches } from './searchBookkeeping';
import { handleLinkClick } from './linkClicks';
import { resolveLocalImages } from './localImages';
import { renderDocumentDiagrams, type DiagramPass } from './diagramPass';
import { useTabScrollPositions } from './tabScrollPositions';
import { openDocumentAt, showPendingFragment } from './documentFragment';
import { announceDocumentContent } from './documentContent';
import RenderFailure from './RenderFailure';

const activeDocumentPath = () => selectActiveTab(useAppStore.getState()).currentFile;

export default function DocumentView() {
  const renderedHTML = useAppStore((state) => selectActiveTab(state).renderedHTML);
  const renderFailure = useAppStore((state) => selectActiveTab(state).renderFailure);
  const searchQuery = useAppStore((state) => state.searchQuery);
  const currentMatch = useAppStore((state) => state.currentMatch);
  const theme = useAppStore((state) => state.theme);
  const matchCase = useSearchOptions((state) => state.matchCase);
  const contentRef = useRef<HTMLDivElement>(null);
  const previousCountRef = useRef<number | null>(null);
  const passRef = useRef<DiagramPass | null>(null);
  const themeRef = useRef(theme);
  themeRef.current = theme;
  const drawnThemeRef = useRef(theme);
  const { cancelRestore } = useTabScrollPositions(contentRef);

  const marking = useMemo(
    () => markSearchMatches(renderedHTML, searchQuery, currentMatch, { matchCase }),
    [renderedHTML, searchQuery, currentMatch, matchCase],
  );
  // The UI library sets the HTML anew for every new property object, even with the same text,
  // which would throw away drawn diagrams and converted images: keep one per text.
  const innerHTML = useMemo(() => ({ __html: marking.displayHTML }), [marking.displayHTML]);

  // The work on the live content, after each replacement and before the first paint, so that
  // no image asks for its unconverted source.
  useLayoutEffect(() => {
    const content = contentRef.current;
    if (content === null) return;
    if (previousCountRef.current !== marking.matchCount) {
      previousCountRef.current = marking.matchCount;
      syncSearchMatches(marking.matchCount);
    }
    resolveLocalImages(content, activeDocumentPath(), convertFileSrc);
    drawnThemeRef.current = themeRef.current;
    passRef.current = renderDocumentDiagrams(content, themeRef.current, passRef.current);
    // A link such as "other.md#part" asked for a place in this document.
    if (showPendingFragment(activeDocumentPath(), content.childElementCount > 0)) cancelRestore();
  }, [innerHTML, marking.matchCount, cancelRestore]);

  // The heading elements are new after each replacement; the sidebar observes them anew once
  // it hears of it.
  useLayoutEffect(() => announceDocumentContent(contentRef.current), [innerHTML]);
  useLayoutEffect(() => () => announceDocumentContent(null), []);

  useEffect(() => {
    const content = contentRef.current;
    if (content === null) return;
    // The current match decides where the view goes, not a tab's earlier offset.
    if (currentMatch >= 1) cancelRestore();
    scrollToCurrentMatch(content, currentMatch);
  }, [innerHTML, currentMatch, cancelRestore]);

  // A theme change alone keeps the content and draws diagrams and charts again.
  useEffect(() => {
    const content = contentRef.current;
    if (content === null || drawnThemeRef.current === theme) return;
    drawnThemeRef.current = theme;
    passRef.current = renderDocumentDiagrams(content, theme, passRef.current);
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
      passRef.current?.cancel();
      passRef.current = null;
    };
  }, []);

  return (
    <div className="p-8 max-w-4xl mx-auto pb-32">
      {renderFailure !== undefined && <RenderFailure message={renderFailure} />}
      <div ref={contentRef} className="markdown-body" dangerouslySetInnerHTML={innerHTML} />
    </div>
  );
}
