export { NativeCommands, type OpenedFile } from './nativeCommands';
export {
  getSettingsStore,
  markDefaultPrompted,
  storedValue,
  type StoredValue,
} from './settingsStore';
export { useSettingsPersistence, useRecentFilesPersistence } from './useSettingsPersistence';
