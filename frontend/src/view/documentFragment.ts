import { selectActiveTab, useAppStore } from '../store';
import { percentDecode } from './documentPaths';

/**
 * The element that a link's fragment names. Heading ids keep their letters while link targets
 * arrive percent-encoded, so the decoded fragment is tried first, then the fragment as written.
 */
export function fragmentElement(fragment: string): HTMLElement | null {
  return document.getElementById(percentDecode(fragment)) ?? document.getElementById(fragment);
}

// The place to scroll to once the document of that path is shown: set by a click on a link
// such as "other.md#configuration", whose document may still have to be read and rendered.
let pending: { path: string; fragment: string } | null = null;

/**
 * Scrolls to the pending fragment when the document of its path is the one shown. While that
 * document has no content yet the fragment waits; once it has, a fragment that names no
 * element is dropped. True when it scrolled.
 */
export function showPendingFragment(shownPath: string | null, contentShown: boolean): boolean {
  if (pending === null || pending.path !== shownPath) return false;
  const target = fragmentElement(pending.fragment);
  if (target === null && !contentShown) return false;
  pending = null;
  target?.scrollIntoView({ behavior: 'smooth' });
  return target !== null;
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
  pending = fragment === '' ? null : { path, fragment };
  await open(path);
  if (selectActiveTab(useAppStore.getState()).currentFile !== path) {
    // The open failed, or another document came to the front meanwhile.
    if (pending?.path === path) pending = null;
    return;
  }
  // A link into the document shown: its content is not put in place anew, so look now.
  showPendingFragment(path, shownAlready);
}
