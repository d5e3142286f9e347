// The document font size the controls and the shortcuts step through.
export const MIN_FONT_SIZE = 12;
export const MAX_FONT_SIZE = 28;
export const DEFAULT_FONT_SIZE = 16;

/** The next larger font size of the controls, kept within the bounds. */
export function largerFontSize(size: number): number {
  return Math.min(size + 2, MAX_FONT_SIZE);
}

/** The next smaller font size of the controls, kept within the bounds. */
export function smallerFontSize(size: number): number {
  return Math.max(size - 2, MIN_FONT_SIZE);
}
