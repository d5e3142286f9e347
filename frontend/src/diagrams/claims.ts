// Which pass holds each claimed source block. A cancelled pass can still be waiting for a
// drawing when the next pass starts; its claims count as given back from the moment it is
// cancelled, so that a change of theme never leaves a block behind as source code.
const holders = new WeakMap<Element, () => boolean>();

/**
 * Claims, in document order, every element of the container that matches `selector` (which
 * excludes claimed elements), after taking `attribute` off blocks whose pass has been cancelled.
 */
export function claimBlocks(
  container: Element,
  selector: string,
  attribute: string,
  isCancelled: () => boolean,
): Element[] {
  for (const element of container.querySelectorAll(`[${attribute}]`)) {
    const holder = holders.get(element);
    if (holder === undefined || holder()) element.removeAttribute(attribute);
  }
  const taken = [...container.querySelectorAll(selector)];
  for (const element of taken) {
    element.setAttribute(attribute, '1');
    holders.set(element, isCancelled);
  }
  return taken;
}

/** Gives back the blocks of a stopping pass that it still holds. */
export function releaseClaims(
  elements: readonly Element[],
  attribute: string,
  isCancelled: () => boolean,
): void {
  for (const element of elements) {
    if (holders.get(element) !== isCancelled) continue;
    holders.delete(element);
    element.removeAttribute(attribute);
  }
}
