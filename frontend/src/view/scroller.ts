/** The nearest ancestor that scrolls vertically: the document area. */
export function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node !== null; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll') return node;
  }
  return null;
}

// Input by which the reader scrolls; after it, a place still to be reached is given up.
export const READER_INPUT = ['wheel', 'pointerdown', 'keydown', 'touchstart'] as const;
