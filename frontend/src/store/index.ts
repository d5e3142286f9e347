export { useAppStore, initialAppFields } from './appStore';
export { projectTab, tabName, lastPathPiece, MAX_RECENT_FILES } from './tabs';
export type { AppState, AppFields, AppActions, Heading, Tab, TabProjection, Theme } from './types';
