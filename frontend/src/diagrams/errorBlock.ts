/** The message of a failure: an error's own message, anything else as text. */
export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** A plain-text block that shows why a block could not be drawn, above its source. */
export function errorBlock(
  className: string,
  renderedAttribute: string,
  heading: string,
  message: string,
  source: string,
): HTMLPreElement {
  const pre = document.createElement('pre');
  pre.className = className;
  pre.setAttribute(renderedAttribute, '1');
  pre.textContent = `${heading}\n${message}\n\nSource:\n${source}`;
  return pre;
}
