export { useAppStore, initialAppFields } from './appStore';
export { projectTab, tabName, MAX_RECENT_FILES } from './tabs';
export type { AppState, AppFields, AppActions, Tab, TabProjection, Theme } from './types';
