import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { useAppStore } from '../store';
import { firstBlockInView, scrollIntoPlace } from './distantBlocks';
import { READER_INPUT, scrollerOf } from './scroller';

/** The block at the top of the view when a tab was left, and how far the view stood into it. */
interface Anchor {
  index: number;
  offset: number;
}

/**
 * Keeps each tab's place in the document area: a tab shown for the first time starts at the
 * top, a tab shown again returns to where it was left. The area is one element for all tabs,
 * so a re-rendered document keeps its place as the browser keeps the offset.
 *
 * A tab shown again grows as its document goes back in, so its offset is applied again after
 * each insertion and as the content grows, until it is reached. Far blocks that were never laid
 * out stand at guessed heights, which can come out otherwise the second time, so once all is
 * in, the block that was at the top of the view is put back where it stood. The reader's own
 * scrolling, a link's target or a search match ends the restore.
 */
export function useTabScrollPositions(contentRef: RefObject<HTMLElement | null>): {
  /** Gives up a place still to be reached, when something else scrolls the view. */
  cancelRestore(): void;
  /** Goes on toward a place still to be reached, after content went in. */
  followGrowth(): void;
  /** Puts back the block that was at the top of the view, once all content is in. */
  placeWhenComplete(): void;
} {
  const activeTabId = useAppStore((state) => state.activeTabId);
  const positions = useRef(new Map<string, number>());
  const anchors = useRef(new Map<string, Anchor>());
  const shownTab = useRef<string | null>(null);
  const wanted = useRef<number | null>(null);
  const wantedAnchor = useRef<Anchor | null>(null);

  const cancelRestore = useCallback(() => {
    wanted.current = null;
    wantedAnchor.current = null;
  }, []);

  const followGrowth = useCallback(() => {
    const content = contentRef.current;
    const scroller = content === null ? null : scrollerOf(content);
    if (scroller === null || wanted.current === null) return;
    scroller.scrollTop = wanted.current;
    if (Math.abs(scroller.scrollTop - wanted.current) < 1) wanted.current = null;
  }, [contentRef]);

  const placeWhenComplete = useCallback(() => {
    const content = contentRef.current;
    const scroller = content === null ? null : scrollerOf(content);
    const anchor = wantedAnchor.current;
    wantedAnchor.current = null;
    if (content === null || scroller === null || anchor === null) return;
    wanted.current = null;
    const block = content.children[anchor.index];
    if (block === undefined) return;
    // Out of rendering, it has no box to measure: brought back first.
    if (block.getClientRects().length === 0) scrollIntoPlace(block, { block: 'start' });
    const top = block.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
    scroller.scrollTop += top + anchor.offset;
  }, [contentRef]);

  useEffect(() => {
    const content = contentRef.current;
    const scroller = content === null ? null : scrollerOf(content);
    if (content === null || scroller === null) return;
    const record = () => {
      if (wanted.current === null && wantedAnchor.current === null && shownTab.current !== null)
        positions.current.set(shownTab.current, scroller.scrollTop);
    };
    const growth = new ResizeObserver(followGrowth);
    growth.observe(content);
    scroller.addEventListener('scroll', record, { passive: true });
    for (const name of READER_INPUT)
      window.addEventListener(name, cancelRestore, { passive: true });
    return () => {
      growth.disconnect();
      scroller.removeEventListener('scroll', record);
      for (const name of READER_INPUT) window.removeEventListener(name, cancelRestore);
    };
  }, [contentRef, followGrowth, cancelRestore]);

  // Before the first paint of the tab's content, so that it never shows at another offset. The
  // content is still the tab's that is left: its place is taken from it first.
  useLayoutEffect(() => {
    const content = contentRef.current;
    const scroller = content === null ? null : scrollerOf(content);
    if (content === null || scroller === null || activeTabId === shownTab.current) return;
    const left = shownTab.current;
    // A tab left before it reached its place keeps the place it was to return to.
    if (left !== null && wanted.current === null && wantedAnchor.current === null) {
      const anchor = anchorOf(content, scroller);
      if (anchor === null) anchors.current.delete(left);
      else anchors.current.set(left, anchor);
    }
    shownTab.current = activeTabId;
    const open = new Set(useAppStore.getState().tabs.map((tab) => tab.id));
    for (const map of [positions.current, anchors.current]) {
      for (const id of map.keys()) if (!open.has(id)) map.delete(id);
    }
    const target = (activeTabId !== null && positions.current.get(activeTabId)) || 0;
    scroller.scrollTop = target;
    wanted.current = Math.abs(scroller.scrollTop - target) < 1 ? null : target;
    wantedAnchor.current = (activeTabId !== null && anchors.current.get(activeTabId)) || null;
  }, [activeTabId, contentRef]);

  return { cancelRestore, followGrowth, placeWhenComplete };
}

/** The first laid-out top-level block that reaches into the view, or null at the very top. */
function anchorOf(content: HTMLElement, scroller: HTMLElement): Anchor | null {
  if (scroller.scrollTop < 1) return null;
  const viewTop = scroller.getBoundingClientRect().top;
  const found = firstBlockInView(content.children, viewTop);
  return found && { index: found.index, offset: viewTop - found.top };
}
