// What both dialogs share: the dimmed backdrop, the card with its close button, and the
// centred column. A click on the backdrop or the button closes; a click in the card does not.
import type { ReactNode } from 'react';
import { X } from 'lucide-react';

interface DialogFrameProps {
  /** The card's width class, written out where it is used so the style build sees it. */
  width: string;
  onClose: () => void;
  children: ReactNode;
}

export default function DialogFrame({ width, onClose, children }: DialogFrameProps) {
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40"
      onClick={onClose}
    >
      <div
        className={`bg-[var(--bg-color)] border border-[var(--border-color)] rounded-xl shadow-2xl ${width} p-6 relative select-none`}
        onClick={(event) => event.stopPropagation()}
      >
        <button
          className="absolute top-3 right-3 p-1 rounded hover:bg-[var(--hover-bg)] text-[var(--text-color)] opacity-50 hover:opacity-100 transition-opacity"
          onClick={onClose}
        >
          <X size={16} />
        </button>
        <div className="flex flex-col items-center text-center">{children}</div>
      </div>
    </div>
  );
}
