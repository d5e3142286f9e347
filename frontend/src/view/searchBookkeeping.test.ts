import { beforeEach, expect, it } from 'vitest';
import { initialAppFields, useAppStore } from '../store';
import { syncSearchMatches } from './searchBookkeeping';

beforeEach(() => useAppStore.setState({ ...initialAppFields, tabs: [] }));

it.each([
  // before: matches, current; marking's count; after: matches, current
  ['matches appear with none current', [0, 0], 7, [7, 1]],
  ['the count changes, the current one stays in range', [7, 3], 5, [5, 3]],
  ['the count falls below the current match', [7, 6], 4, [4, 4]],
  ['every match goes', [4, 2], 0, [0, 0]],
  ['nothing changes', [3, 2], 3, [3, 2]],
])('%s', (_, [searchMatches, currentMatch], count, [matchesAfter, currentAfter]) => {
  useAppStore.setState({ searchMatches, currentMatch });
  syncSearchMatches(count);
  const state = useAppStore.getState();
  expect([state.searchMatches, state.currentMatch]).toEqual([matchesAfter, currentAfter]);
});
