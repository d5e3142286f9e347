/**
 * What a drawing or an error block takes the place of: the nearest `pre` at or above the source
 * `code`, or the `code` itself when it stands outside any `pre` (raw HTML can put it there).
 */
export function blockTarget(code: Element): Element {
  return code.closest('pre') ?? code;
}

/** A fresh source block, as the pipeline writes one: a `code` of the class inside a `pre`. */
export function sourceBlock(className: string, source: string): HTMLPreElement {
  const pre = document.createElement('pre');
  const code = document.createElement('code');
  code.className = className;
  code.textContent = source;
  pre.append(code);
  return pre;
}
