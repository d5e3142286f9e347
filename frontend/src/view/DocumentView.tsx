import { useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { useAppStore } from '../store';
import { convertFileSrc, open as openWithShell } from '../host';
import { loadFile } from '../layout/loadFile';
import { markSearchMatches } from './searchMarking';
import { useSearchOptions } from './searchOptions';
import { scrollToCurrentMatch, syncSearchMatches } from './searchBookkeeping';
import { handleLinkClick } from './linkClicks';
import { resolveLocalImages } from './localImages';
import { renderDocumentDiagrams, type DiagramPass } from './diagramPass';
import { announceDocumentContent } from './documentContent';

export default function DocumentView() {
  const renderedHTML = useAppStore((state) => state.renderedHTML);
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
    resolveLocalImages(content, useAppStore.getState().currentFile, convertFileSrc);
    drawnThemeRef.current = themeRef.current;
    passRef.current = renderDocumentDiagrams(content, themeRef.current, passRef.current);
  }, [innerHTML, marking.matchCount]);

  // The heading elements are new after each replacement; the sidebar observes them anew once
  // it hears of it.
  useLayoutEffect(() => announceDocumentContent(contentRef.current), [innerHTML]);
  useLayoutEffect(() => () => announceDocumentContent(null), []);

  useEffect(() => {
    const content = contentRef.current;
    if (content !== null) scrollToCurrentMatch(content, currentMatch);
  }, [innerHTML, currentMatch]);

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
        openDocument: (path) => void loadFile(path),
        documentPath: () => useAppStore.getState().currentFile,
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
      <div ref={contentRef} className="markdown-body" dangerouslySetInnerHTML={innerHTML} />
    </div>
  );
}
