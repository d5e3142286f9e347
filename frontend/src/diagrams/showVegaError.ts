import { errorBlock } from './errorBlock';

/** Puts a chart error block, with the message above the source, in the element's place. */
export function showVegaError(element: Element, source: string, message: string): void {
  element.replaceWith(
    errorBlock('vega-error', 'data-vega-rendered', 'Vega render error:', message, source),
  );
}
