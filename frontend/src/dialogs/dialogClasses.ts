// Classes both dialogs share.
export const BACKDROP = 'fixed inset-0 z-50 flex items-center justify-center bg-black/40';
export const CLOSE_BUTTON =
  'absolute top-3 right-3 p-1 rounded hover:bg-[var(--hover-bg)] text-[var(--text-color)] opacity-50 hover:opacity-100 transition-opacity';
export const COLUMN = 'flex flex-col items-center text-center';
export const cardClass = (width: string) =>
  `bg-[var(--bg-color)] border border-[var(--border-color)] rounded-xl shadow-2xl ${width} p-6 relative select-none`;
