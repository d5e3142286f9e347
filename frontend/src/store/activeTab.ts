import type { AppFields, Tab, TabProjection } from './types';

type TabsAndActive = Pick<AppFields, 'tabs' | 'activeTabId'>;

// One record for "no document", frozen so that no reader can change it for every other.
const NO_TAB: TabProjection = Object.freeze({
  currentFile: null,
  rawMarkdown: '',
  renderedParts: Object.freeze([]),
  headings: Object.freeze([]),
});

// Tab records are never changed in place, so a projection stays right for as long as its
// record lives; keeping it lets subscribers compare projections by identity.
const projections = new WeakMap<Tab, TabProjection>();

function projectTab(tab: Tab): TabProjection {
  return {
    currentFile: tab.path,
    rawMarkdown: tab.rawMarkdown,
    renderedParts: tab.renderedParts,
    leadingPartOnly: tab.leadingPartOnly,
    headings: tab.headings,
    renderFailure: tab.renderFailure,
  };
}

/** The tab whose id is active, or undefined when none is (or the id names no open tab). */
export function activeTabOf(state: TabsAndActive): Tab | undefined {
  return state.tabs.find((tab) => tab.id === state.activeTabId);
}

/**
 * The active document's path, text, HTML and headings, derived from the active tab; the
 * empty projection when there is none. The same record is returned for as long as the
 * active tab's record is unchanged, so components may select it or any of its fields.
 */
export function selectActiveTab(state: TabsAndActive): TabProjection {
  const tab = activeTabOf(state);
  if (tab === undefined) return NO_TAB;
  let projection = projections.get(tab);
  if (projection === undefined) {
    projection = projectTab(tab);
    projections.set(tab, projection);
  }
  return projection;
}
