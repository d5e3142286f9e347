// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import type { FakeNative } from '../testing';
import { installFakeStoreService, type FakeStoreService } from '../testing';
import { initialAppFields, useAppStore } from '../store';
import AppRoot from '../AppRoot';
import SetDefaultPrompt from './SetDefaultPrompt';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let native: FakeNative;
let service: FakeStoreService;
let answerRegistration: (outcome: { fail?: string }) => void;

function answerRegistrationsOf(fake: FakeNative) {
  fake.on(
    'open_default_apps_settings',
    () =>
      new Promise((resolve, reject) => {
        answerRegistration = ({ fail }) => (fail === undefined ? resolve(null) : reject(fail));
      }),
  );
}

async function render(element: React.ReactElement) {
  const container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root!.render(element));
}

afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  document.body.innerHTML = '';
  native.restore();
  vi.useRealTimers();
});

const flush = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
const q = <T extends Element = HTMLElement>(css: string) => document.querySelector<T>(css);
const prompt = () => q('div.w-\\[380px\\]');
const primary = () => q<HTMLButtonElement>('div.gap-3 > button.font-medium')!;
const click = (element: Element | null) =>
  act(async () => element!.dispatchEvent(new MouseEvent('click', { bubbles: true })));
const tick = () => click(q('label'));

const WAYS: Record<string, () => Element | null> = {
  backdrop: () => q('div.fixed'),
  'close button': () => q('button.absolute'),
  'Not now': () =>
    [...document.querySelectorAll('button')].find((b) => b.textContent === 'Not now')!,
};

describe('the prompt', () => {
  let onClose: Mock<(dontShowAgain: boolean) => void>;
  beforeEach(async () => {
    native = installFakeStoreService().native;
    answerRegistrationsOf(native);
    onClose = vi.fn();
    await render(<SetDefaultPrompt onClose={onClose} />);
  });

  it('shows every element with its class and text', async () => {
    expect(q('div.fixed')!.className).toBe(
      'fixed inset-0 z-50 flex items-center justify-center bg-black/40',
    );
    expect(prompt()!.className).toBe(
      'bg-[var(--bg-color)] border border-[var(--border-color)] rounded-xl shadow-2xl w-[380px] p-6 relative select-none',
    );
    const [close, column] = prompt()!.children;
    expect(close.className).toBe(
      'absolute top-3 right-3 p-1 rounded hover:bg-[var(--hover-bg)] text-[var(--text-color)] opacity-50 hover:opacity-100 transition-opacity',
    );
    expect(close.querySelector('svg.lucide-x')?.getAttribute('width')).toBe('16');
    expect(column.className).toBe('flex flex-col items-center text-center');
    expect([...column.children].map((c) => [c.tagName, c.className, c.textContent])).toEqual([
      [
        'DIV',
        'w-12 h-12 rounded-full bg-[var(--sidebar-bg)] flex items-center justify-center mb-4',
        '',
      ],
      ['H2', 'text-lg font-bold mb-2', 'Set as default Markdown viewer?'],
      [
        'P',
        'text-sm text-gray-500 mb-6 leading-relaxed',
        'Open .md files directly with Quillmere by setting it as your default app.',
      ],
      ['DIV', 'flex gap-3 w-full mb-4', 'Not nowSet as default'],
      ['LABEL', 'flex items-center gap-2 text-xs text-gray-500 cursor-pointer', "Don't show again"],
    ]);
    const icon = q('svg.lucide-settings')!;
    expect([icon.getAttribute('width'), icon.getAttribute('class')]).toEqual([
      '24',
      'lucide lucide-settings text-[var(--link-color)]',
    ]);
    expect(q('code')!.className).toBe('text-xs bg-[var(--sidebar-bg)] px-1.5 py-0.5 rounded');
    expect(q('code')!.textContent).toBe('.md');
    expect([...q('div.gap-3')!.children].map((b) => b.className)).toEqual([
      'flex-1 px-4 py-2 text-sm rounded-lg border border-[var(--border-color)] hover:bg-[var(--hover-bg)] transition-colors',
      'flex-1 px-4 py-2 text-sm rounded-lg bg-[var(--link-color)] text-white hover:opacity-90 transition-opacity font-medium disabled:opacity-70',
    ]);
    const box = q<HTMLInputElement>('label input')!;
    expect([box.type, box.className, box.checked]).toEqual(['checkbox', 'rounded', false]);
  });

  it.each(Object.keys(WAYS).flatMap((way) => [[way, false] as const, [way, true] as const]))(
    'closes on the %s passing the box (ticked: %s)',
    async (way, ticked) => {
      if (ticked) await tick();
      expect(q<HTMLInputElement>('label input')!.checked).toBe(ticked);
      await click(WAYS[way]());
      expect(onClose.mock.calls).toEqual([[ticked]]);
    },
  );

  it('stays open on clicks inside the card', async () => {
    for (const inside of ['h2', 'p', 'code', 'div.w-12', 'div.gap-3']) await click(q(inside));
    expect(onClose).not.toHaveBeenCalled();
  });

  it('shows "Done ✓" and closes with true 1200 ms after a success, box unticked', async () => {
    vi.useFakeTimers();
    await click(primary());
    expect([primary().textContent, primary().disabled]).toEqual(['Working…', true]);
    await act(async () => answerRegistration({}));
    expect([primary().textContent, primary().disabled]).toEqual(['Done ✓', true]);
    await act(async () => vi.advanceTimersByTime(1199));
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(onClose.mock.calls).toEqual([[true]]);
  });

  it('shows a failure, lets the button be pressed again, and hides the text while working', async () => {
    await click(primary());
    await act(async () =>
      answerRegistration({ fail: 'install desktop entry: No space left on device (os error 28)' }),
    );
    const error = () => q('p.text-red-600');
    expect(error()?.className).toBe('text-xs text-red-600 mb-2 break-words');
    expect(error()?.textContent).toBe(
      'install desktop entry: No space left on device (os error 28)',
    );
    expect([primary().textContent, primary().disabled]).toEqual(['Set as default', false]);
    await click(primary());
    expect(error()).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('the prompt at start', () => {
  async function start(stored: Record<string, unknown> = {}) {
    useAppStore.setState({ ...initialAppFields, tabs: [], recentFiles: [] });
    service = installFakeStoreService(stored);
    native = service.native;
    answerRegistrationsOf(native.on('get_initial_file', () => null).on('unwatch_file', () => null));
    await render(<AppRoot />);
    for (let i = 0; i < 5; i++) await flush();
  }
  const storedAnswer = () => service.saved?.hasPromptedDefault;

  it.each([
    ['missing', true, {}],
    ['false', true, { hasPromptedDefault: { value: false } }],
    ['true', false, { hasPromptedDefault: { value: true } }],
  ])('with the setting %s: shown %s', async (_name, shown, stored) => {
    await start(stored);
    expect(prompt() !== null).toBe(shown);
  });

  it.each([
    ['unticked', false, undefined],
    ['ticked', true, { value: true }],
  ])('"Not now" %s hides it and stores only a ticked box', async (_name, ticked, stored) => {
    await start();
    if (ticked) await tick();
    await click(WAYS['Not now']());
    for (let i = 0; i < 3; i++) await flush();
    expect(prompt()).toBeNull();
    expect(storedAnswer()).toEqual(stored);
  });

  it('stores the answer 1200 ms after a success, even once closed with "Not now"', async () => {
    await start();
    await click(primary());
    await click(WAYS['Not now']());
    expect(prompt()).toBeNull();
    vi.useFakeTimers();
    await act(async () => answerRegistration({}));
    await act(async () => vi.advanceTimersByTimeAsync(1199));
    expect(storedAnswer()).toBeUndefined();
    await act(async () => vi.advanceTimersByTimeAsync(1));
    vi.useRealTimers();
    for (let i = 0; i < 3; i++) await flush();
    expect(storedAnswer()).toEqual({ value: true });
    expect(useAppStore.getState().showSetDefault).toBe(false);
  });
});
