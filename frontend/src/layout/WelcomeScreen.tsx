import { useMemo } from 'react';
import { FilePlus, FileText } from 'lucide-react';
import { useAppStore } from '../store';
import { handleOpenFile } from '../documents';
import { recentFileName } from './recentFileName';

const ROW = 'flex items-center p-3 cursor-pointer hover:bg-[var(--hover-bg)]';
const ROW_WITH_BORDER = `${ROW} border-b border-[var(--border-color)]`;

interface WelcomeScreenProps {
  loadFile: (path: string) => Promise<void>;
}

// The stored settings are taken as they come, so the recent list may hold other values than
// paths; those are not shown.
const isPath = (entry: unknown): entry is string => typeof entry === 'string';

/** What the document area shows while no document is open. */
export default function WelcomeScreen({ loadFile }: WelcomeScreenProps) {
  const recentFiles = useAppStore((state) => state.recentFiles);
  const paths = useMemo(() => (recentFiles as unknown[]).filter(isPath), [recentFiles]);

  return (
    <div className="flex flex-col items-center justify-center h-full p-8 select-none">
      <h1 className="text-2xl font-bold mb-2">Welcome to Quillmere</h1>
      <p className="text-gray-500 mb-8 text-center max-w-md">
        The simplest Markdown viewer for Windows.
      </p>
      <button
        className="flex flex-col items-center justify-center p-6 bg-[var(--sidebar-bg)] hover:bg-[var(--hover-bg)] rounded-xl transition-all group border border-[var(--border-color)] mb-10"
        onClick={() => void handleOpenFile(loadFile)}
      >
        <FilePlus
          size={32}
          className="mb-3 text-[var(--link-color)] group-hover:scale-110 transition-transform"
        />
        <span className="font-medium">Open File</span>
        <span className="text-xs text-gray-500 mt-1">Ctrl + O</span>
      </button>
      {paths.length > 0 && (
        <div className="w-full max-w-lg">
          <h2 className="text-sm font-semibold text-gray-500 uppercase tracking-wider mb-3">
            Recent Files
          </h2>
          <div className="bg-[var(--sidebar-bg)] rounded-lg border border-[var(--border-color)] overflow-hidden">
            {paths.map((path, index) => (
              <div
                key={index}
                className={index < paths.length - 1 ? ROW_WITH_BORDER : ROW}
                onClick={() => void loadFile(path)}
              >
                <FileText size={18} className="text-gray-400 mr-3 flex-shrink-0" />
                <div className="truncate text-sm" title={path}>
                  <div className="font-medium truncate">{recentFileName(path)}</div>
                  <div className="text-xs text-gray-500 truncate mt-0.5">{path}</div>
                </div>
              </div>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
