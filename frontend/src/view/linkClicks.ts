import { hasUrlScheme, localPathOf } from './documentPaths';
import { fragmentElement } from './documentFragment';
import { isMarkdownPath } from '../documents';
import { scrollIntoPlace } from './distantBlocks';

export interface LinkClickActions {
  /** Hands a web, mail or phone address to the system shell. */
  openExternal(url: string): Promise<void>;
  /** Opens a local Markdown document in a tab, at the element that `fragment` names, if any. */
  openDocument(path: string, fragment: string): void;
  /** The path of the document shown, against whose folder relative links resolve. */
  documentPath(): string | null;
}

function anchorOf(target: EventTarget | null): HTMLAnchorElement | null {
  let node = target instanceof Node ? target : null;
  if (node !== null && !(node instanceof Element)) node = node.parentElement;
  return node instanceof Element ? node.closest('a') : null;
}

/**
 * Handles a click inside the document. No document link may take the window away from the
 * page (that would drop every open tab), so every link's default action is prevented; web,
 * mail and phone addresses go to the system shell, "#" links scroll, and relative links to
 * Markdown files open in a tab. The click goes no further, so the platform's own link
 * watchers never open a document link a second time.
 */
export function handleLinkClick(event: MouseEvent, actions: LinkClickActions): void {
  const anchor = anchorOf(event.target);
  if (anchor === null) return;
  const href = anchor.getAttribute('href');
  if (href === null || href === '') return;
  event.preventDefault();
  event.stopPropagation();

  if (href.startsWith('http://') || href.startsWith('https://') || /^(mailto|tel):/.test(href)) {
    actions.openExternal(href).catch((error: unknown) => {
      console.error('Failed to open external link', error);
    });
    return;
  }
  if (href.startsWith('#')) {
    const target = fragmentElement(href.slice(1));
    if (target !== null) scrollIntoPlace(target, { behavior: 'smooth' });
    return;
  }
  if (hasUrlScheme(href)) return;
  const path = localPathOf(href, actions.documentPath());
  const hash = href.indexOf('#');
  if (path !== null && isMarkdownPath(path))
    actions.openDocument(path, hash === -1 ? '' : href.slice(hash + 1));
}
