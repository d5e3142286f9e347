import type { Heading } from '../pipeline';

/** The observation band: the top fifth of the window. */
export const HEADING_BAND_MARGIN = '0px 0px -80% 0px';

/**
 * Watches where the document's headings stand with one intersection observer and reports the
 * first heading, in list order, that lies in the top fifth of the window. While none does
 * (the view is inside a long section) nothing is reported, so the last highlight stays.
 * Headings without an element are skipped. Returns the disconnect; batches that arrive after
 * it are ignored, so an old observer never reports over its successor.
 */
export function observeHeadings(
  headings: readonly Heading[],
  findElement: (id: string) => Element | null,
  onFirstVisible: (id: string) => void,
): () => void {
  // Without the observer (an engine that lacks it, the tests' DOM) there is no highlight, but
  // the page around it keeps working.
  if (typeof IntersectionObserver === 'undefined') return () => {};
  const visibleHeadingIds = new Set<string>();
  const idOf = new Map<Element, string>();
  let connected = true;
  const observer = new IntersectionObserver(
    (entries) => {
      if (!connected) return;
      for (const entry of entries) {
        const id = idOf.get(entry.target);
        if (id === undefined) continue;
        if (entry.isIntersecting) visibleHeadingIds.add(id);
        else visibleHeadingIds.delete(id);
      }
      const first = headings.find((heading) => visibleHeadingIds.has(heading.id));
      if (first !== undefined) onFirstVisible(first.id);
    },
    { rootMargin: HEADING_BAND_MARGIN },
  );
  for (const heading of headings) {
    const element = findElement(heading.id);
    if (element === null || idOf.has(element)) continue;
    idOf.set(element, heading.id);
    observer.observe(element);
  }
  return () => {
    connected = false;
    observer.disconnect();
  };
}
