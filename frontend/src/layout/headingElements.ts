/**
 * Finds heading elements by id, the first element bearing the id inside the document
 * container. The lookup stays inside the container because a heading's id can equal one of
 * the page's own (a heading "Root" gets the id of the page's mount element).
 */
export function headingElementFinder(container: Element | null): (id: string) => Element | null {
  let scanned: Map<string, Element> | null = null;
  return (id) => {
    if (container === null || id === '') return null;
    const quick = container.ownerDocument.getElementById(id);
    if (quick !== null && container.contains(quick)) return quick;
    // No element bears the id (its part of a long document is still to go in): walking the
    // container for it took tens of milliseconds on every filling of a 5 MB document.
    if (quick === null && container.isConnected) return null;
    // The page itself bears the id first: walk the container once for all later lookups.
    if (scanned === null) {
      scanned = new Map();
      for (const element of container.querySelectorAll('[id]')) {
        if (!scanned.has(element.id)) scanned.set(element.id, element);
      }
    }
    return scanned.get(id) ?? null;
  };
}
