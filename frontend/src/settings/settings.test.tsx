// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { FakeStoreService } from '../testing';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// Every test is a fresh page: module state (the cached load, the write gate, the store) anew.
async function freshPage() {
  vi.resetModules();
  const React = await import('react');
  const { createRoot } = await import('react-dom/client');
  const settings = await import('./index');
  // The fake goes into this page's own bridge module.
  const { installFakeStoreService } = await import('../testing');
  const { useAppStore } = await import('../store');
  function Root() {
    settings.useSettingsPersistence();
    settings.useRecentFilesPersistence();
    return null;
  }
  const root = createRoot(document.createElement('div'));
  const act = React.act;
  const mount = () => act(async () => root.render(<Root />));
  const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));
  return {
    act,
    mount,
    settle,
    settings,
    useAppStore,
    installFakeStoreService,
    unmount: () => act(async () => root.unmount()),
  };
}

type Page = Awaited<ReturnType<typeof freshPage>>;
let page: Page | undefined;
let service: FakeStoreService | undefined;

const html = () => document.documentElement;
const shown = () => ({
  theme: html().getAttribute('data-theme'),
  size: html().style.getPropertyValue('--base-font-size'),
});

async function start(stored: Record<string, unknown>, options = {}) {
  page = await freshPage();
  service = page.installFakeStoreService(stored, options);
  await page.mount();
  await page.settle();
  return { page, service };
}

afterEach(async () => {
  await page?.unmount();
  service?.native.restore();
  html().removeAttribute('data-theme');
  html().removeAttribute('style');
  vi.restoreAllMocks();
});

const callNames = () =>
  service!.native.calls.map((c) => `${c.name.slice(13)} ${c.args.key ?? ''}`.trim());

describe('start-up order', () => {
  it('first start: light at 16 px, prompt shown, file then holds only theme and fontSize', async () => {
    const { page, service } = await start({});
    expect(shown()).toEqual({ theme: 'light', size: '16px' });
    expect(page.useAppStore.getState().showSetDefault).toBe(true);
    expect(service.saved).toEqual({ theme: { value: 'light' }, fontSize: { value: 16 } });
  });

  it('shows light 16 px until the reads land, reads all four before any write, then applies', async () => {
    page = await freshPage();
    service = page.installFakeStoreService(
      { theme: { value: 'dark' }, fontSize: { value: 20 }, hasPromptedDefault: { value: true } },
      { holdLoad: true },
    );
    await page.mount();
    await page.settle();
    expect(shown()).toEqual({ theme: 'light', size: '16px' });
    // A change made before loading has finished is shown but not yet written.
    await page.act(async () => page!.useAppStore.getState().setFontSize(18));
    expect(shown().size).toBe('18px');
    service.releaseLoad();
    await page.settle();
    expect(shown()).toEqual({ theme: 'dark', size: '20px' });
    const names = callNames();
    expect(names.slice(0, 5)).toEqual([
      'load',
      'get theme',
      'get fontSize',
      'get recentFiles',
      'get hasPromptedDefault',
    ]);
    expect(names.slice(5).every((n) => n.startsWith('set') || n === 'save')).toBe(true);
    expect(service.saved).toEqual({
      theme: { value: 'dark' },
      fontSize: { value: 20 },
      hasPromptedDefault: { value: true },
    });
    expect(names.filter((n) => n === 'load')).toHaveLength(1);
  });

  it('a stored recent list replaces the list whole, also a path added before it was read', async () => {
    page = await freshPage();
    service = page.installFakeStoreService(
      { recentFiles: { value: ['/old1.md', '/old2.md'] } },
      { holdLoad: true },
    );
    await page.mount();
    await page.act(async () => page!.useAppStore.getState().addRecentFile('/startup.md'));
    service.releaseLoad();
    await page.settle();
    expect(page.useAppStore.getState().recentFiles).toEqual(['/old1.md', '/old2.md']);
    expect(service.saved?.recentFiles).toEqual({ value: ['/old1.md', '/old2.md'] });
  });

  it('every later change is written and saved; an extra key survives', async () => {
    const { page, service } = await start({ windowState: { value: { x: 1 } } });
    await page.act(async () => page.useAppStore.getState().setTheme('dark'));
    await page.act(async () => page.useAppStore.getState().addRecentFile('/a.md'));
    await page.settle();
    expect(shown().theme).toBe('dark');
    expect(service.saved).toEqual({
      windowState: { value: { x: 1 } },
      theme: { value: 'dark' },
      fontSize: { value: 16 },
      recentFiles: { value: ['/a.md'] },
    });
  });
});

describe('acceptance of stored values', () => {
  it.each([
    ['theme "dark"', { theme: { value: 'dark' } }, 'theme', 'dark'],
    ['theme "Dark"', { theme: { value: 'Dark' } }, 'theme', 'light'],
    ['theme "blue"', { theme: { value: 'blue' } }, 'theme', 'light'],
    ['a bare theme string', { theme: 'dark' }, 'theme', 'light'],
    ['font size 40', { fontSize: { value: 40 } }, 'fontSize', 40],
    ['font size 11.5', { fontSize: { value: 11.5 } }, 'fontSize', 11.5],
    ['font size "18"', { fontSize: { value: '18' } }, 'fontSize', 16],
    ['font size null', { fontSize: { value: null } }, 'fontSize', 16],
    [
      'recent list of 15',
      { recentFiles: { value: Array.from({ length: 15 }, (_, i) => `/${i}`) } },
      'recentFiles',
      Array.from({ length: 15 }, (_, i) => `/${i}`),
    ],
    ['recent list not an array', { recentFiles: { value: '/a.md' } }, 'recentFiles', []],
  ])('%s', async (_, stored, field, expected) => {
    const { page, service } = await start(stored);
    expect(page.useAppStore.getState()[field as 'theme']).toEqual(expected);
    // A rejected theme or size is written back as the page holds it.
    if (field !== 'recentFiles') expect(service.saved?.[field]).toEqual({ value: expected });
  });

  it('font sizes are shown exactly as stored', async () => {
    await start({ fontSize: { value: 11.5 } });
    expect(shown().size).toBe('11.5px');
  });

  it('a stored empty list is applied and not written', async () => {
    const { service } = await start({ recentFiles: { value: [] } });
    expect(callNames()).not.toContain('set recentFiles');
    expect(service.values.recentFiles).toEqual({ value: [] });
  });

  it.each([
    ['missing', undefined, true],
    ['false', { value: false }, true],
    ['0', { value: 0 }, true],
    ['empty string', { value: '' }, true],
    ['null', { value: null }, true],
    ['not wrapped', true, true],
    ['an object without value', {}, true],
    ['true', { value: true }, false],
    ['1', { value: 1 }, false],
    ['"no"', { value: 'no' }, false],
    ['an empty array', { value: [] }, false],
  ])('hasPromptedDefault %s: prompt shown = %s', async (_, stored, prompt) => {
    const { page } = await start(stored === undefined ? {} : { hasPromptedDefault: stored });
    expect(page.useAppStore.getState().showSetDefault).toBe(prompt);
  });
});

describe('failures', () => {
  it('a failed load logs once, applies nothing, hides the prompt and stays failed', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    page = await freshPage();
    service = page.installFakeStoreService({ theme: { value: 'dark' } });
    service.failing.load = 'no data folder';
    await page.mount();
    await page.settle();
    expect(error).toHaveBeenCalledWith('Failed to load store', 'no data folder');
    expect(page.useAppStore.getState().showSetDefault).toBe(false);
    await page.act(async () => page!.useAppStore.getState().setTheme('dark'));
    await page.settings.markDefaultPrompted();
    await page.settle();
    expect(shown().theme).toBe('dark');
    expect(callNames()).toEqual(['load']);
  });

  it('a failed read skips the later reads', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    page = await freshPage();
    service = page.installFakeStoreService({ theme: { value: 'dark' } });
    service.failing.get = 'broken';
    await page.mount();
    await page.settle();
    expect(error).toHaveBeenCalledWith('Failed to load store', 'broken');
    expect(callNames().filter((n) => n.startsWith('get'))).toEqual(['get theme']);
    expect(page.useAppStore.getState().showSetDefault).toBe(false);
  });

  it('failed writes are silent and the page keeps the new value', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { page, service } = await start({});
    service.failing.save = 'read-only';
    await page.act(async () => page.useAppStore.getState().setFontSize(24));
    await page.settle();
    await expect(page.settings.markDefaultPrompted()).resolves.toBeUndefined();
    expect(shown().size).toBe('24px');
    expect(error).not.toHaveBeenCalled();
  });

  it('markDefaultPrompted stores true and saves', async () => {
    const { page, service } = await start({});
    await page.settings.markDefaultPrompted();
    expect(service.saved?.hasPromptedDefault).toEqual({ value: true });
  });
});

describe('getSettingsStore', () => {
  it('starts one load and hands the same pending result to every caller', async () => {
    page = await freshPage();
    service = page.installFakeStoreService({});
    const first = page.settings.getSettingsStore();
    expect(page.settings.getSettingsStore()).toBe(first);
    await first;
    expect(service.native.calls).toEqual([
      {
        name: 'plugin:store|load',
        args: { path: 'store.json', options: { autoSave: false, defaults: {} } },
      },
    ]);
  });
});
