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
  private idOf = new Map<Element, string>();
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
   * Watches the elements of `headings` now in the page. Elements watched already stay watched
   * as they are: a long document re-rendered after a save has new elements only in the part
   * that changed, and observing thousands of headings anew took tens of milliseconds.
   */
  follow(headings: readonly Heading[], findElement: (id: string) => Element | null): void {
    if (this.observer === null || !this.connected) return;
    this.headings = headings;
    const next = new Map<Element, string>();
    for (const heading of headings) {
      const element = findElement(heading.id);
      if (element === null || next.has(element)) continue;
      next.set(element, heading.id);
      if (!this.idOf.has(element)) this.observer.observe(element);
    }
    for (const element of this.idOf.keys()) {
      if (next.has(element)) continue;
      this.observer.unobserve(element);
      this.inBand.delete(element);
    }
    this.idOf = next;
    // The list may have changed around headings that stay in the band.
    if (this.inBand.size > 0) this.report();
  }

  disconnect(): void {
    this.connected = false;
    this.observer?.disconnect();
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
