import { lastPathPiece } from '../store';

/** A recent file's name line: the path's last piece, or the whole path when that is empty. */
export function recentFileName(path: string): string {
  return lastPathPiece(path) || path;
}
