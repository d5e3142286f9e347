import { useAppStore } from '../store';
import { scrollIntoPlace } from './distantBlocks';

/**
 * Brings the store's match count and current match in line with a new marking: the first
 * match becomes current when matches appear, none when they go, and a current match beyond
 * the count falls back to the last one.
 */
export function syncSearchMatches(matchCount: number): void {
  const { searchMatches, currentMatch, setSearchMatches, setCurrentMatch } = useAppStore.getState();
  if (searchMatches !== matchCount) setSearchMatches(matchCount);
  if (matchCount > 0 && currentMatch === 0) setCurrentMatch(1);
  else if (matchCount > 0 && currentMatch > matchCount) setCurrentMatch(matchCount);
  else if (matchCount === 0 && currentMatch !== 0) setCurrentMatch(0);
}

/** On the next frame, scrolls the current match to the middle of the document area. */
export function scrollToCurrentMatch(container: HTMLElement, currentMatch: number): void {
  if (currentMatch < 1) return;
  requestAnimationFrame(() => {
    const mark = container.querySelector(`mark[data-search="${currentMatch}"]`);
    if (mark === null || !container.isConnected) return;
    scrollIntoPlace(mark, { behavior: 'smooth', block: 'center' });
  });
}
