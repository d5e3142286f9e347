import { X } from 'lucide-react';
import { useOpenFailure } from '../documents';

/** A small notice of the last document that could not be opened; not printed, not modal. */
export default function OpenFailureNotice() {
  const message = useOpenFailure((state) => state.message);
  const dismiss = useOpenFailure((state) => state.dismiss);
  if (message === null) return null;
  return (
    <div
      role="status"
      className="open-failure-notice no-print fixed bottom-4 right-4 z-40 max-w-md flex items-start gap-2 px-3 py-2 rounded shadow-lg text-sm bg-[var(--bg-color)] text-[var(--text-color)] border border-[var(--border-color)]"
    >
      <span className="break-words min-w-0">{message}</span>
      <button
        className="p-0.5 rounded hover:bg-[var(--hover-bg)] shrink-0"
        title="Dismiss"
        aria-label="Dismiss"
        onClick={dismiss}
      >
        <X size={14} />
      </button>
    </div>
  );
}
