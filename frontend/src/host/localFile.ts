/** The URL under which the native side serves a local file: the whole path as one segment. */
export function convertFileSrc(path: string): string {
  return 'quillmere://localfile/' + encodeURIComponent(path);
}
