import { useEffect, useRef } from 'react';
import { useAppStore, type Theme } from '../store';
import { markSettingsLoadFinished, useSettingsWritable } from './loadGate';
import { writeSetting } from './settingsStore';
import { loadStoredSettings } from './storedSettings';

function applyThemeToRoot(theme: Theme): void {
  document.documentElement.setAttribute('data-theme', theme === 'dark' ? 'dark' : 'light');
}

function applyFontSizeToRoot(size: number): void {
  document.documentElement.style.setProperty('--base-font-size', `${size}px`);
}

/** Reads the stored settings once, shows theme and font size, and writes their changes back. */
export function useSettingsPersistence(): void {
  const theme = useAppStore((state) => state.theme);
  const fontSize = useAppStore((state) => state.fontSize);
  const setTheme = useAppStore((state) => state.setTheme);
  const setFontSize = useAppStore((state) => state.setFontSize);
  const setRecentFiles = useAppStore((state) => state.setRecentFiles);
  const setShowSetDefault = useAppStore((state) => state.setShowSetDefault);
  const writable = useSettingsWritable();
  const loadStarted = useRef(false);

  // loadStoredSettings
  useEffect(() => {
    if (loadStarted.current) return;
    loadStarted.current = true;
    void loadStoredSettings({ setTheme, setFontSize, setRecentFiles, setShowSetDefault }).finally(
      markSettingsLoadFinished,
    );
  }, [setTheme, setFontSize, setRecentFiles, setShowSetDefault]);

  // applyTheme
  useEffect(() => {
    applyThemeToRoot(theme);
    if (writable) void writeSetting('theme', theme);
  }, [theme, writable]);

  // applyFontSize
  useEffect(() => {
    applyFontSizeToRoot(fontSize);
    if (writable) void writeSetting('fontSize', fontSize);
  }, [fontSize, writable]);
}

/** Writes every new recent-files list once writing has begun; an empty list is never written. */
export function useRecentFilesPersistence(): void {
  const recentFiles = useAppStore((state) => state.recentFiles);
  const writable = useSettingsWritable();

  useEffect(() => {
    if (writable && recentFiles.length > 0) void writeSetting('recentFiles', recentFiles);
  }, [recentFiles, writable]);
}
