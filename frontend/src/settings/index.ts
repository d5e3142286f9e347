export {
  getSettingsStore,
  markDefaultPrompted,
  storedValue,
  type StoredValue,
} from './settingsStore';
export { useSettingsPersistence, useRecentFilesPersistence } from './useSettingsPersistence';
export {
  DEFAULT_FONT_SIZE,
  MAX_FONT_SIZE,
  MIN_FONT_SIZE,
  largerFontSize,
  smallerFontSize,
} from './fontSize';
export { toggledTheme } from './theme';
