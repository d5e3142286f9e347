import TableOfContents from './TableOfContents';

// The headings panel at the left; its list scrolls on its own, apart from the document.
export default function Sidebar() {
  return (
    <div className="w-64 h-full bg-[var(--sidebar-bg)] border-r border-[var(--border-color)] flex flex-col flex-shrink-0 no-print">
      <div className="flex-1 overflow-y-auto">
        <TableOfContents />
      </div>
    </div>
  );
}
