import { create } from 'zustand';

/** The search bar's Match Case toggle, which the document view's marking follows. */
interface SearchOptions {
  matchCase: boolean;
  setMatchCase(matchCase: boolean): void;
}

export const useSearchOptions = create<SearchOptions>()((set) => ({
  matchCase: false,
  setMatchCase: (matchCase) => set({ matchCase }),
}));
