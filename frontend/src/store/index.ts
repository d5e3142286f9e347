export { useAppStore, initialAppFields } from './appStore';
export { activeTabOf, selectActiveTab } from './activeTab';
export { tabName, MAX_RECENT_FILES } from './tabs';
export type {
  AppState,
  AppFields,
  AppActions,
  Tab,
  TabContent,
  TabProjection,
  Theme,
} from './types';
