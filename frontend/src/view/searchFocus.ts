// The search bar's text field while the bar is shown, so that Ctrl+F can give it the focus
// also when the bar is already open.
let field: HTMLInputElement | null = null;

/** Called by the bar when it is shown; the returned function forgets the field again. */
export function registerSearchField(element: HTMLInputElement | null): () => void {
  field = element;
  return () => {
    if (field === element) field = null;
  };
}

/** Focuses the search field when the bar is shown; a bar still to be shown focuses itself. */
export function focusSearchField(): void {
  field?.focus();
}
