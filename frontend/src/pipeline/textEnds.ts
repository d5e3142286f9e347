// Where two texts part, from either end.

/** Length of the text that `a` and `b` begin with. */
export function commonPrefix(a: string, b: string): number {
  const most = Math.min(a.length, b.length);
  let at = 0;
  // Long equal stretches compared natively, a chunk at a time.
  for (
    let chunk = 4096;
    at + chunk <= most && a.slice(at, at + chunk) === b.slice(at, at + chunk);
  ) {
    at += chunk;
  }
  while (at < most && a.charCodeAt(at) === b.charCodeAt(at)) at++;
  return at;
}

/** Length of the text, at most `most`, that `a` and `b` end with. */
export function commonSuffix(a: string, b: string, most: number): number {
  let length = 0;
  for (
    let chunk = 4096;
    length + chunk <= most &&
    a.slice(a.length - length - chunk, a.length - length) ===
      b.slice(b.length - length - chunk, b.length - length);
  ) {
    length += chunk;
  }
  while (
    length < most &&
    a.charCodeAt(a.length - 1 - length) === b.charCodeAt(b.length - 1 - length)
  ) {
    length++;
  }
  return length;
}

/**
 * How long the stretches are that two versions of a text begin and end with (they do not
 * overlap).
 */
export interface TextEnds {
  kept: number;
  keptEnd: number;
}

/** The ends that `before` and `after` share. */
export function textEnds(before: string, after: string): TextEnds {
  const kept = commonPrefix(before, after);
  return {
    kept,
    keptEnd: commonSuffix(before, after, Math.min(before.length, after.length) - kept),
  };
}
