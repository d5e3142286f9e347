import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { useAppStore } from '../store';
import { READER_INPUT, scrollerOf } from './scroller';

/**
 * Keeps each tab's scroll offset in the document area: a tab shown for the first time starts
 * at the top, a tab shown again returns to where it was left. The area is one element for all
 * tabs, so a re-rendered document keeps its place as the browser keeps the offset.
 *
 * A tab shown again may be shorter at first than when it was left (its images load and its
 * diagrams are drawn anew), so its offset is applied again as the content grows, until it is
 * reached or the reader scrolls.
 */
export function useTabScrollPositions(contentRef: RefObject<HTMLElement | null>): {
  /** Gives up a position still to be reached, when something else scrolls the view. */
  cancelRestore(): void;
} {
  const activeTabId = useAppStore((state) => state.activeTabId);
  const positions = useRef(new Map<string, number>());
  const shownTab = useRef<string | null>(null);
  const wanted = useRef<number | null>(null);

  useEffect(() => {
    const content = contentRef.current;
    const scroller = content === null ? null : scrollerOf(content);
    if (content === null || scroller === null) return;
    const reachWanted = () => {
      if (wanted.current === null) return;
      scroller.scrollTop = wanted.current;
      if (Math.abs(scroller.scrollTop - wanted.current) < 1) wanted.current = null;
    };
    const record = () => {
      if (wanted.current === null && shownTab.current !== null)
        positions.current.set(shownTab.current, scroller.scrollTop);
    };
    const giveUp = () => {
      wanted.current = null;
    };
    const growth = new ResizeObserver(reachWanted);
    growth.observe(content);
    scroller.addEventListener('scroll', record, { passive: true });
    for (const name of READER_INPUT) window.addEventListener(name, giveUp, { passive: true });
    return () => {
      growth.disconnect();
      scroller.removeEventListener('scroll', record);
      for (const name of READER_INPUT) window.removeEventListener(name, giveUp);
    };
  }, [contentRef]);

  // Before the first paint of the tab's content, so that it never shows at another offset.
  useLayoutEffect(() => {
    const content = contentRef.current;
    const scroller = content === null ? null : scrollerOf(content);
    if (scroller === null || activeTabId === shownTab.current) return;
    shownTab.current = activeTabId;
    const open = new Set(useAppStore.getState().tabs.map((tab) => tab.id));
    for (const id of positions.current.keys()) if (!open.has(id)) positions.current.delete(id);
    const target = (activeTabId !== null && positions.current.get(activeTabId)) || 0;
    scroller.scrollTop = target;
    wanted.current = Math.abs(scroller.scrollTop - target) < 1 ? null : target;
  }, [activeTabId, contentRef]);

  const cancelRestore = useCallback(() => {
    wanted.current = null;
  }, []);
  return { cancelRestore };
}
