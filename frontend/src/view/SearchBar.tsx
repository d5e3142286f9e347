import { useEffect, useRef, type KeyboardEvent } from 'react';
import { ChevronDown, ChevronUp, Search, X } from 'lucide-react';
import { useAppStore } from '../store';
import { useSearchOptions } from './searchOptions';

const STEP_BUTTON = 'p-1 hover:bg-[var(--hover-bg)] rounded text-gray-500';

export default function SearchBar() {
  const searchQuery = useAppStore((state) => state.searchQuery);
  const searchMatches = useAppStore((state) => state.searchMatches);
  const currentMatch = useAppStore((state) => state.currentMatch);
  const setSearchQuery = useAppStore((state) => state.setSearchQuery);
  const setSearchVisible = useAppStore((state) => state.setSearchVisible);
  const setCurrentMatch = useAppStore((state) => state.setCurrentMatch);
  const matchCase = useSearchOptions((state) => state.matchCase);
  const setMatchCase = useSearchOptions((state) => state.setMatchCase);
  const inputRef = useRef<HTMLInputElement>(null);

  // Each showing of the bar starts case-insensitive, with the focus in the field.
  useEffect(() => {
    setMatchCase(false);
    inputRef.current?.focus();
  }, [setMatchCase]);

  const goToNextMatch = () => {
    if (searchMatches > 0) setCurrentMatch((currentMatch % searchMatches) + 1);
  };
  const goToPreviousMatch = () => {
    if (searchMatches > 0) setCurrentMatch(currentMatch === 1 ? searchMatches : currentMatch - 1);
  };
  const close = () => {
    setSearchVisible(false);
    setSearchQuery('');
  };
  const handleSearchKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      if (event.shiftKey) goToPreviousMatch();
      else goToNextMatch();
    } else if (event.key === 'Escape') {
      close();
    }
  };

  return (
    <div className="absolute top-0 right-8 z-10 bg-[var(--sidebar-bg)] border border-t-0 border-[var(--border-color)] rounded-b-md shadow-lg p-2 flex items-center space-x-2">
      <Search size={16} className="text-gray-500" />
      <input
        ref={inputRef}
        type="text"
        className="bg-transparent border-none outline-none text-sm w-48 text-[var(--text-color)]"
        value={searchQuery}
        placeholder="Find in document..."
        onChange={(event) => setSearchQuery(event.target.value)}
        onKeyDown={handleSearchKeyDown}
      />
      {searchQuery !== '' && (
        <span className="text-xs text-gray-500 min-w-[40px] text-center">
          {searchMatches > 0 ? `${currentMatch}/${searchMatches}` : '0/0'}
        </span>
      )}
      <div className="flex items-center space-x-1 border-l border-[var(--border-color)] pl-2">
        <button
          className={`p-1 rounded text-xs font-medium ${
            matchCase
              ? 'bg-[var(--link-color)] text-white'
              : 'hover:bg-[var(--hover-bg)] text-gray-500'
          }`}
          title="Match Case"
          onClick={() => setMatchCase(!matchCase)}
        >
          Aa
        </button>
        <button className={STEP_BUTTON} onClick={goToPreviousMatch}>
          <ChevronUp size={16} />
        </button>
        <button className={STEP_BUTTON} onClick={goToNextMatch}>
          <ChevronDown size={16} />
        </button>
        <button className={`${STEP_BUTTON} ml-1`} onClick={close}>
          <X size={16} />
        </button>
      </div>
    </div>
  );
}
