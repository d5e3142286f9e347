import { localPathOf, namesNetworkAddress } from './documentPaths';

/**
 * Points every local image of the container at the native side's local-file URL: relative
 * sources resolve against the document's folder and the pipeline's percent-encoding is undone.
 * Web addresses, data URLs and other schemes stay as they are; an image on another machine
 * loses its source.
 */
export function resolveLocalImages(
  container: ParentNode,
  documentPath: string | null,
  toLocalFileUrl: (path: string) => string,
): void {
  for (const image of container.querySelectorAll('img')) {
    const source = image.getAttribute('src');
    if (source === null || source === '') continue;
    // Left as written, the web view itself would fetch it from the share, without a click.
    if (namesNetworkAddress(source)) {
      image.removeAttribute('src');
      continue;
    }
    if (source.startsWith('http') || source.startsWith('data:')) continue;
    const path = localPathOf(source, documentPath);
    if (path === null) continue;
    try {
      image.setAttribute('src', toLocalFileUrl(path));
    } catch {
      console.warn('Could not convert image src', source);
    }
  }
}
