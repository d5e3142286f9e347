// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { installFakeNative, type FakeNative } from '../testing';
import { initialAppFields, useAppStore } from '../store';
import WelcomeScreen from './WelcomeScreen';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const ROW = 'flex items-center p-3 cursor-pointer hover:bg-[var(--hover-bg)]';
const BORDER = ' border-b border-[var(--border-color)]';

let root: Root;
let host: HTMLElement;
let fake: FakeNative;
let dialogAnswer: unknown;
const loadFile = vi.fn(async (_path: string) => {});

beforeEach(async () => {
  useAppStore.setState({ ...initialAppFields, tabs: [], recentFiles: [] });
  dialogAnswer = null;
  fake = installFakeNative().on('open_file_dialog', () => dialogAnswer);
  loadFile.mockClear();
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  await act(async () => root.render(<WelcomeScreen loadFile={loadFile} />));
});

afterEach(async () => {
  await act(async () => root.unmount());
  host.remove();
  fake.restore();
});

const setRecent = (entries: unknown[]) =>
  act(async () => useAppStore.getState().setRecentFiles(entries as string[]));
const rows = () => [...host.querySelectorAll<HTMLElement>(`.overflow-hidden > div`)];
const nameLines = () => rows().map((row) => row.querySelector('.font-medium')!.textContent);
const openButton = () => host.querySelector('button')!;

describe('the welcome screen', () => {
  it('greets, and offers the Open File button with its hint', () => {
    const column = host.firstElementChild!;
    expect(column.className).toBe(
      'flex flex-col items-center justify-center h-full p-8 select-none',
    );
    expect([...column.children].map((child) => [child.tagName, child.className])).toEqual([
      ['H1', 'text-2xl font-bold mb-2'],
      ['P', 'text-gray-500 mb-8 text-center max-w-md'],
      [
        'BUTTON',
        'flex flex-col items-center justify-center p-6 bg-[var(--sidebar-bg)] hover:bg-[var(--hover-bg)] rounded-xl transition-all group border border-[var(--border-color)] mb-10',
      ],
    ]);
    expect(column.querySelector('h1')!.textContent).toBe('Welcome to Quillmere');
    expect(column.querySelector('p')!.textContent).toBe(
      'The simplest Markdown viewer for Windows.',
    );
    const [icon, label, hint] = [...openButton().children];
    expect([icon.getAttribute('class'), icon.getAttribute('width')]).toEqual([
      'lucide lucide-file-plus mb-3 text-[var(--link-color)] group-hover:scale-110 transition-transform',
      '32',
    ]);
    expect([label.className, label.textContent]).toEqual(['font-medium', 'Open File']);
    expect([hint.className, hint.textContent]).toEqual(['text-xs text-gray-500 mt-1', 'Ctrl + O']);
  });

  it('shows no Recent Files caption or box while the list is empty', () => {
    expect(host.querySelector('h2')).toBeNull();
    expect(host.querySelector('.max-w-lg')).toBeNull();
  });

  it('lists ten recent files in order, each row but the last with a bottom border', async () => {
    const paths = Array.from({ length: 10 }, (_, i) => `/notes/file-${i}.md`);
    await setRecent(paths);
    const caption = host.querySelector('.max-w-lg > h2')!;
    expect(host.querySelector('.max-w-lg')!.className).toBe('w-full max-w-lg');
    expect([caption.className, caption.textContent]).toEqual([
      'text-sm font-semibold text-gray-500 uppercase tracking-wider mb-3',
      'Recent Files',
    ]);
    expect(host.querySelector('.max-w-lg > div')!.className).toBe(
      'bg-[var(--sidebar-bg)] rounded-lg border border-[var(--border-color)] overflow-hidden',
    );
    expect(rows().map((row) => row.className)).toEqual([
      ...Array.from({ length: 9 }, () => ROW + BORDER),
      ROW,
    ]);
    expect(nameLines()).toEqual(paths.map((_, i) => `file-${i}.md`));
    const [icon, text] = [...rows()[0].children];
    expect([icon.getAttribute('class'), icon.getAttribute('width')]).toEqual([
      'lucide lucide-file-text text-gray-400 mr-3 flex-shrink-0',
      '18',
    ]);
    expect([text.className, text.getAttribute('title')]).toEqual([
      'truncate text-sm',
      '/notes/file-0.md',
    ]);
    expect([...text.children].map((line) => [line.className, line.textContent])).toEqual([
      ['font-medium truncate', 'file-0.md'],
      ['text-xs text-gray-500 truncate mt-0.5', '/notes/file-0.md'],
    ]);
  });

  it.each([
    ['C:\\notes\\plan.md', 'plan.md'],
    ['/home/ana/notes/plan.md', 'plan.md'],
    ['C:\\notes/sub\\plan.md', 'plan.md'],
    ['plan.md', 'plan.md'],
    ['C:\\notes\\', 'C:\\notes\\'],
    ['/home/ana/', '/home/ana/'],
  ])('names %s after %s', async (path, name) => {
    await setRecent([path]);
    expect(nameLines()).toEqual([name]);
    expect(rows()[0].querySelector('.mt-0\\.5')!.textContent).toBe(path);
  });

  it('leaves out entries that are not text, and shows no box when none is', async () => {
    await setRecent([42, null, '/d/a.md', { path: '/d/b.md' }, ['/d/c.md'], '/d/d.md']);
    expect(nameLines()).toEqual(['a.md', 'd.md']);
    expect(rows()[1].className).toBe(ROW);
    await setRecent([7, false]);
    expect(host.querySelector('h2')).toBeNull();
  });

  it('follows the list as it changes', async () => {
    await setRecent(['/d/a.md']);
    await act(async () => useAppStore.getState().addRecentFile('/d/b.md'));
    expect(nameLines()).toEqual(['b.md', 'a.md']);
  });
});

describe('opening from the welcome screen', () => {
  it('a click anywhere on a row opens that path', async () => {
    await setRecent(['/d/a.md', 'C:\\d\\b.md']);
    await act(async () => rows()[1].querySelector<HTMLElement>('.text-xs')!.click());
    expect(loadFile.mock.calls).toEqual([['C:\\d\\b.md']]);
  });

  it('Open File opens the document chosen in the dialog', async () => {
    dialogAnswer = { path: '/d/chosen.md', content: '# Chosen' };
    await act(async () => openButton().click());
    expect(fake.calls.map((call) => call.name)).toEqual(['open_file_dialog']);
    expect(loadFile.mock.calls).toEqual([['/d/chosen.md']]);
  });

  it('Open File with the dialog cancelled leaves the screen as it was', async () => {
    await setRecent(['/d/a.md']);
    const before = host.innerHTML;
    await act(async () => openButton().click());
    expect(fake.calls.map((call) => call.name)).toEqual(['open_file_dialog']);
    expect(loadFile).not.toHaveBeenCalled();
    expect(host.innerHTML).toBe(before);
  });
});
