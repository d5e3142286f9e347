import { useState } from 'react';
import { FolderOpen, Info, Moon, Search, Sun, ZoomIn, ZoomOut } from 'lucide-react';
import { useAppStore } from '../store';
import { AboutDialog } from '../dialogs';
import { handleOpenFile } from '../documents';
import { DEFAULT_FONT_SIZE, largerFontSize, smallerFontSize, toggledTheme } from '../settings';

const BUTTON = 'p-1.5 rounded hover:bg-[var(--tab-hover)] text-[var(--text-color)]';
const SEPARATOR = 'w-px h-4 bg-[var(--border-color)] mx-0.5';
const SIZE_BUTTON = 'p-1 hover:bg-[var(--hover-bg)] text-[var(--text-color)]';
const SIZE_DIVIDER = 'border-r border-[var(--border-color)]';

interface ToolbarProps {
  loadFile: (path: string) => Promise<void>;
}

export default function Toolbar({ loadFile }: ToolbarProps) {
  const theme = useAppStore((state) => state.theme);
  const fontSize = useAppStore((state) => state.fontSize);
  const searchVisible = useAppStore((state) => state.searchVisible);
  const setTheme = useAppStore((state) => state.setTheme);
  const setFontSize = useAppStore((state) => state.setFontSize);
  const setSearchVisible = useAppStore((state) => state.setSearchVisible);
  const [aboutOpen, setAboutOpen] = useState(false);

  return (
    <div className="flex items-center gap-1 px-2 shrink-0">
      <button
        className={BUTTON}
        title="Open File (Ctrl+O)"
        onClick={() => void handleOpenFile(loadFile)}
      >
        <FolderOpen size={16} />
      </button>
      <div className={SEPARATOR} />
      <button
        className={BUTTON}
        title="Search (Ctrl+F)"
        onClick={() => setSearchVisible(!searchVisible)}
      >
        <Search size={16} />
      </button>
      <div className={SEPARATOR} />
      <div className="flex items-center bg-[var(--bg-color)] rounded border border-[var(--border-color)]">
        <button
          className={`${SIZE_BUTTON} ${SIZE_DIVIDER}`}
          title="Decrease Font Size (Ctrl+-)"
          onClick={() => setFontSize(smallerFontSize(fontSize))}
        >
          <ZoomOut size={14} />
        </button>
        <button
          className={`${SIZE_BUTTON} ${SIZE_DIVIDER} font-medium text-[10px] px-2`}
          title="Reset Font Size (Ctrl+0)"
          onClick={() => setFontSize(DEFAULT_FONT_SIZE)}
        >
          {fontSize}px
        </button>
        <button
          className={SIZE_BUTTON}
          title="Increase Font Size (Ctrl+=)"
          onClick={() => setFontSize(largerFontSize(fontSize))}
        >
          <ZoomIn size={14} />
        </button>
      </div>
      <button
        className={BUTTON}
        title="Toggle Theme (Ctrl+Shift+T)"
        onClick={() => setTheme(toggledTheme(theme))}
      >
        {theme === 'light' ? <Moon size={16} /> : <Sun size={16} />}
      </button>
      <div className={SEPARATOR} />
      <button className={BUTTON} title="About Quillmere" onClick={() => setAboutOpen(true)}>
        <Info size={16} />
      </button>
      {aboutOpen && <AboutDialog onClose={() => setAboutOpen(false)} />}
    </div>
  );
}
