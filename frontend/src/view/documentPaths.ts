// Turning the addresses a document writes (link targets, image sources) into
// local paths, relative ones against the folder of the document that holds them.

const DRIVE_PATH = /^[A-Za-z]:[\\/]/;
const URL_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]+:/;

/** True for "/x", "\\server\x" and "C:\x" or "C:/x". */
export function isAbsolutePath(path: string): boolean {
  return path.startsWith('/') || path.startsWith('\\') || DRIVE_PATH.test(path);
}

/**
 * True for a path that names another machine: "\\host\share", "//host/share", "\\?\UNC\…"
 * (two leading separators in any mix). Opening one on Windows connects to that machine with the
 * user's credentials, so no address in a document may name one.
 */
export function isNetworkPath(path: string): boolean {
  return /^[\\/]{2}/.test(path);
}

/** True when an address written in a document names another machine, by path or "file:" URL. */
export function namesNetworkAddress(address: string): boolean {
  if (isNetworkPath(percentDecode(address))) return true;
  if (!/^file:/i.test(address)) return false;
  const path = pathOfFileUrl(address);
  // Null: a file URL of another host.
  return path === null || isNetworkPath(path);
}

/** True when the address names a scheme of its own ("https:", "mailto:"), not a drive letter. */
export function hasUrlScheme(address: string): boolean {
  return URL_SCHEME.test(address);
}

/** Undoes percent-encoding; an address with a broken escape is kept as written. */
export function percentDecode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** The address without its query and fragment. */
export function withoutQueryAndFragment(address: string): string {
  const cut = address.search(/[?#]/);
  return cut === -1 ? address : address.slice(0, cut);
}

/** The local path a "file:" URL names, or null when it is none. */
export function pathOfFileUrl(address: string): string | null {
  if (!/^file:/i.test(address)) return null;
  let rest = address.slice(5);
  if (rest.startsWith('//')) {
    rest = rest.slice(2);
    const slash = rest.indexOf('/');
    // Only files of this machine: "file:///x" or "file://localhost/x".
    const host = slash === -1 ? rest : rest.slice(0, slash);
    if (host !== '' && host.toLowerCase() !== 'localhost') return null;
    rest = slash === -1 ? '' : rest.slice(slash);
  }
  const path = percentDecode(withoutQueryAndFragment(rest));
  // "file:///C:/x" names the Windows path "C:/x".
  return /^\/[A-Za-z]:[\\/]/.test(path) ? path.slice(1) : path;
}

function separatorOf(path: string): '/' | '\\' {
  const slash = path.lastIndexOf('/');
  const backslash = path.lastIndexOf('\\');
  return backslash > slash ? '\\' : '/';
}

/** Resolves "." and ".." segments without touching the disk. */
export function normalizePath(path: string, separator: '/' | '\\' = separatorOf(path)): string {
  let root = '';
  let rest = path;
  const drive = /^[A-Za-z]:[\\/]/.exec(path);
  if (drive) {
    root = path.slice(0, 2) + separator;
    rest = path.slice(3);
  } else if (/^[\\/]{2}/.test(path)) {
    root = separator + separator;
    rest = path.slice(2);
  } else if (/^[\\/]/.test(path)) {
    root = separator;
    rest = path.slice(1);
  }
  const kept: string[] = [];
  for (const segment of rest.split(/[\\/]/)) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') {
      if (kept.length > 0 && kept[kept.length - 1] !== '..') kept.pop();
      else if (root === '') kept.push('..');
      continue;
    }
    kept.push(segment);
  }
  return root + kept.join(separator);
}

/**
 * The local path that an address in a document names: a "file:" URL, an absolute path, or a
 * path relative to the document's folder. Percent-escapes written by the Markdown pipeline are
 * undone. Null when the address is a web or other URL, relative without a document, or names
 * another machine (also relative to a document that lies on a share).
 */
export function localPathOf(address: string, documentPath: string | null): string | null {
  const path = resolvedPathOf(address, documentPath);
  return path !== null && isNetworkPath(path) ? null : path;
}

function resolvedPathOf(address: string, documentPath: string | null): string | null {
  const fromFileUrl = pathOfFileUrl(address);
  if (fromFileUrl !== null) return fromFileUrl === '' ? null : normalizePath(fromFileUrl);
  if (hasUrlScheme(address) || address.startsWith('//')) return null;
  const target = percentDecode(withoutQueryAndFragment(address));
  if (target === '') return null;
  if (isAbsolutePath(target)) return normalizePath(target);
  if (documentPath === null) return null;
  const separator = separatorOf(documentPath);
  const cut = Math.max(documentPath.lastIndexOf('/'), documentPath.lastIndexOf('\\'));
  const folder = cut === -1 ? '' : documentPath.slice(0, cut + 1);
  return normalizePath(folder + target, separator);
}
