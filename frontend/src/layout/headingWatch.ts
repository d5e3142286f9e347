import type { Heading } from '../pipeline';

/** The observation band: the top fifth of the window. */
export const HEADING_BAND_MARGIN = '0px 0px -80% 0px';

/**
 * Watches where the document's headings stand with one intersection observer and reports the
 * first heading, in list order, that lies in the top fifth of the window. While none does
 * (the view is inside a long section) nothing is reported, so the last highlight stays.
 * Headings without an element are skipped. After `disconnect` nothing more is reported.
 */
export class HeadingWatch {
  private readonly observer: IntersectionObserver | null;
  private readonly idOf = new Map<Element, string>();
  private readonly elementOf = new Map<string, Element>();
  private readonly inBand = new Set<Element>();
  private headings: readonly Heading[] = [];
  private connected = true;

  constructor(private readonly onFirstVisible: (id: string) => void) {
    // Without the observer (an engine that lacks it, the tests' DOM) there is no highlight,
    // but the page around it keeps working.
    this.observer =
      typeof IntersectionObserver === 'undefined'
        ? null
        : new IntersectionObserver((entries) => this.seen(entries), {
            rootMargin: HEADING_BAND_MARGIN,
          });
  }

  /**
   * Watches the elements of `headings` now in the page. An element watched stays watched while
   * it is in the page: the document's content is replaced, never edited, so a heading that
   * changed or went has its element taken out. A long document re-rendered after a save has
   * new elements only in the part that changed; observing its thousands of headings anew, or
   * looking each of them up again into a map made anew, took up to 16 ms a call on the 5 MB
   * document, at every part of it that went in.
   */
  follow(headings: readonly Heading[], findElement: (id: string) => Element | null): void {
    if (this.observer === null || !this.connected) return;
    this.headings = headings;
    // forEach, not a loop over entries: ten times faster here in the web view.
    this.idOf.forEach((id, element) => {
      if (!element.isConnected) this.forget(element, id);
    });
    for (const { id } of headings) {
      if (this.elementOf.has(id)) continue;
      const element = findElement(id);
      if (element === null || this.idOf.has(element)) continue;
      this.idOf.set(element, id);
      this.elementOf.set(id, element);
      this.observer.observe(element);
    }
    // The list may have changed around headings that stay in the band.
    if (this.inBand.size > 0) this.report();
  }

  disconnect(): void {
    this.connected = false;
    this.observer?.disconnect();
  }

  private forget(element: Element, id: string): void {
    this.observer?.unobserve(element);
    this.idOf.delete(element);
    this.elementOf.delete(id);
    this.inBand.delete(element);
  }

  private seen(entries: IntersectionObserverEntry[]): void {
    if (!this.connected) return;
    for (const entry of entries) {
      if (!this.idOf.has(entry.target)) continue;
      if (entry.isIntersecting) this.inBand.add(entry.target);
      else this.inBand.delete(entry.target);
    }
    this.report();
  }

  private report(): void {
    const ids = new Set<string>();
    for (const element of this.inBand) ids.add(this.idOf.get(element)!);
    const first = this.headings.find((heading) => ids.has(heading.id));
    if (first !== undefined) this.onFirstVisible(first.id);
  }
}
