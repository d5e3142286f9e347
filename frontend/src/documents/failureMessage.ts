/** The text of a failure as the user is shown it: an error's message, or the value as text. */
export function failureMessage(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  return String(error);
}
