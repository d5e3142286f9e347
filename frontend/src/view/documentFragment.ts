import { selectActiveTab, useAppStore } from '../store';
import { percentDecode } from './documentPaths';
import { READER_INPUT, scrollerOf } from './scroller';
import { scrollIntoPlace } from './distantBlocks';

/**
 * The element that a link's fragment names. Heading ids keep their letters while link targets
 * arrive percent-encoded, so the decoded fragment is tried first, then the fragment as written.
 */
export function fragmentElement(fragment: string): HTMLElement | null {
  return document.getElementById(percentDecode(fragment)) ?? document.getElementById(fragment);
}

// The place to scroll to once the document of that path is shown: set by a click on a link
// such as "other.md#configuration", whose document may still have to be read and rendered.
let pending: { path: string; fragment: string; scrolled: boolean } | null = null;

// Once the view went to the place, the reader's own scrolling ends the wait for the rest.
let listening = false;
function listenForReader(): void {
  if (listening) return;
  listening = true;
  const giveUp = () => {
    if (pending?.scrolled) pending = null;
  };
  for (const name of READER_INPUT) window.addEventListener(name, giveUp, { passive: true });
}

/** Whether the view stopped at its end before the target reached its top: the page was short. */
function fellShort(target: HTMLElement): boolean {
  const scroller = scrollerOf(target);
  if (scroller === null) return false;
  const atEnd = scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
  const below = target.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
  return atEnd && below > 1;
}

/**
 * Scrolls to the pending fragment when the document of its path is the one shown and its
 * target is in. The fragment waits until that document is `complete`: content still to come
 * can lengthen the page after the first scroll fell short of the target, and then the view
 * goes there again, as it does once more when the document is complete. A fragment that
 * names no element of the complete document is dropped. True when it scrolled.
 */
export function showPendingFragment(shownPath: string | null, complete: boolean): boolean {
  if (pending === null || pending.path !== shownPath) return false;
  const target = fragmentElement(pending.fragment);
  // Once complete, a scroll made earlier is made again: one still under way may be aiming at
  // where the target could be reached in the shorter page.
  const go = target !== null && (!pending.scrolled || complete || fellShort(target));
  if (go) {
    scrollIntoPlace(target, { behavior: 'smooth' });
    pending.scrolled = true;
    listenForReader();
  }
  if (complete) pending = null;
  return go;
}

/**
 * Opens the document of `path` through `open` (or activates its tab) and, when `fragment` is
 * not empty, scrolls to the element it names once that document is shown.
 */
export async function openDocumentAt(
  path: string,
  fragment: string,
  open: (path: string) => Promise<void>,
): Promise<void> {
  const before = selectActiveTab(useAppStore.getState());
  const shownAlready = before.currentFile === path && before.renderedParts.length > 0;
  pending = fragment === '' ? null : { path, fragment, scrolled: false };
  await open(path);
  if (selectActiveTab(useAppStore.getState()).currentFile !== path) {
    // The open failed, or another document came to the front meanwhile.
    if (pending?.path === path) pending = null;
    return;
  }
  // A link into the document shown: its content is not put in place anew, so look now.
  showPendingFragment(path, shownAlready);
}
