/** What a tab shows in place of a document that could not be displayed. */
export default function RenderFailure({ message }: { message: string }) {
  return (
    <div role="alert" className="render-failure p-4 rounded border border-[var(--border-color)]">
      <p className="font-medium">This document could not be displayed.</p>
      <p className="mt-2 text-sm opacity-80 break-words">{message}</p>
    </div>
  );
}
