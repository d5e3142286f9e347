import type { MouseEvent } from 'react';
import { scrollIntoPlace } from '../view';

/**
 * A click on an entry of the heading list: no navigation (the page's address gets no fragment);
 * the heading is scrolled smoothly to the top of the view and highlighted at once, before the
 * scroll has moved. An entry whose heading is not in the page does nothing more.
 */
export function handleHeadingClick(
  event: MouseEvent,
  id: string,
  findElement: (id: string) => Element | null,
  setActiveHeadingId: (id: string) => void,
): void {
  event.preventDefault();
  const element = findElement(id);
  if (element === null) return;
  scrollIntoPlace(element, { behavior: 'smooth', block: 'start' });
  setActiveHeadingId(id);
}
