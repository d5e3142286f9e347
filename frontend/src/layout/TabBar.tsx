import { useRef, type MouseEvent, type WheelEvent } from 'react';
import { X } from 'lucide-react';
import { useAppStore } from '../store';

const TAB =
  'group flex items-center gap-1.5 px-3 h-9 min-w-[100px] max-w-[200px] cursor-pointer select-none border-r border-[var(--border-color)] text-sm shrink-0 transition-colors';
const TAB_ACTIVE = 'bg-[var(--bg-color)] text-[var(--text-color)] tab-active';
const TAB_INACTIVE =
  'bg-[var(--tab-bg)] text-[var(--text-color)] opacity-60 hover:opacity-90 hover:bg-[var(--tab-hover)]';
const CLOSE = 'p-0.5 rounded transition-opacity hover:bg-[var(--hover-bg)]';
const CLOSE_ACTIVE = 'opacity-40 hover:opacity-100';
const CLOSE_INACTIVE = 'opacity-0 group-hover:opacity-60 hover:!opacity-100';

export default function TabBar() {
  const tabs = useAppStore((state) => state.tabs);
  const activeTabId = useAppStore((state) => state.activeTabId);
  const setActiveTab = useAppStore((state) => state.setActiveTab);
  const closeTab = useAppStore((state) => state.closeTab);
  const stripRef = useRef<HTMLDivElement>(null);

  if (tabs.length === 0) return null;

  // The wheel turns the strip sideways; the page itself never scrolls.
  const handleWheel = (event: WheelEvent<HTMLDivElement>) => {
    if (stripRef.current !== null) stripRef.current.scrollLeft += event.deltaY;
  };

  return (
    <div
      ref={stripRef}
      className="flex-1 flex items-end overflow-x-auto tab-scroll-hide"
      onWheel={handleWheel}
    >
      {tabs.map((tab) => {
        const active = tab.id === activeTabId;
        const handleMouseDown = (event: MouseEvent) => {
          if (event.button !== 1) return;
          event.preventDefault();
          closeTab(tab.id);
        };
        const handleClose = (event: MouseEvent) => {
          event.stopPropagation();
          closeTab(tab.id);
        };
        return (
          <div
            key={tab.id}
            className={`${TAB} ${active ? TAB_ACTIVE : TAB_INACTIVE}`}
            title={tab.path}
            onClick={() => setActiveTab(tab.id)}
            onMouseDown={handleMouseDown}
          >
            <span className="truncate flex-1 text-xs">{tab.name}</span>
            <button
              className={`${CLOSE} ${active ? CLOSE_ACTIVE : CLOSE_INACTIVE}`}
              onClick={handleClose}
            >
              <X size={12} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
