// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { installFakeNative, type FakeNative } from '../testing';
import { initialAppFields, useAppStore } from '../store';
import AboutDialog from './AboutDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let fake: FakeNative;
let root: Root | null = null;
let onClose: Mock<() => void>;
// Lets each test decide when and how the registration answers.
let answerRegistration: (outcome: { fail?: string }) => void;

beforeEach(() => {
  useAppStore.setState({ ...initialAppFields, tabs: [] });
  onClose = vi.fn();
  fake = installFakeNative()
    .on(
      'open_default_apps_settings',
      () =>
        new Promise((resolve, reject) => {
          answerRegistration = ({ fail }) => (fail === undefined ? resolve(null) : reject(fail));
        }),
    )
    .on('plugin:opener|open_url', () => {
      throw 'Not allowed';
    });
});

afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  document.body.innerHTML = '';
  fake.restore();
});

async function open(document_?: { path: string; text: string }) {
  if (document_) useAppStore.getState().addTab(document_.path, document_.text);
  const element = document.createElement('div');
  document.body.append(element);
  root = createRoot(element);
  await act(async () => root!.render(<AboutDialog onClose={onClose} />));
}

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
const q = <T extends Element = HTMLElement>(css: string) => document.querySelector<T>(css)!;
const defaultButton = () => q<HTMLButtonElement>('button.w-full');
const errorLine = () => document.querySelector('p.text-red-600');
const statsSection = () => document.querySelector('div.pt-4.mt-2.space-y-1\\.5:has(> p)');
const details = () => document.querySelectorAll('div.w-full.border-t')[statsSection() ? 1 : 0];
const click = (element: Element) =>
  act(async () => element.dispatchEvent(new MouseEvent('click', { bubbles: true })));

/** Each statistics row as its label and value, with the class of each. */
function statsRows() {
  return [...statsSection()!.querySelectorAll(':scope > div.flex')].map((row) => {
    const [label, value] = row.querySelectorAll('span');
    return [label.textContent, label.className, value.textContent, value.className];
  });
}

describe('the About box', () => {
  it('shows every element with its class and text, top to bottom', async () => {
    await open({ path: '/d/a.md', text: 'Hello 世界\n' });
    const card = q('div.fixed > div');
    expect(q('div.fixed').className).toBe(
      'fixed inset-0 z-50 flex items-center justify-center bg-black/40',
    );
    expect(card.className).toBe(
      'bg-[var(--bg-color)] border border-[var(--border-color)] rounded-xl shadow-2xl w-[360px] p-6 relative select-none',
    );
    const [close, column] = card.children;
    expect(close.className).toBe(
      'absolute top-3 right-3 p-1 rounded hover:bg-[var(--hover-bg)] text-[var(--text-color)] opacity-50 hover:opacity-100 transition-opacity',
    );
    expect(close.querySelector('svg.lucide-x')?.getAttribute('width')).toBe('16');
    expect(close.getAttribute('title')).toBeNull();
    expect(column.className).toBe('flex flex-col items-center text-center');
    expect([...column.children].map((c) => [c.tagName, c.className, c.textContent])).toEqual([
      ['DIV', 'text-3xl mb-2', 'Q'],
      ['H2', 'text-lg font-bold mb-1', 'Quillmere'],
      ['P', 'text-xs text-gray-500 mb-4', 'Version 1.0.5'],
      [
        'P',
        'text-sm text-[var(--text-color)] mb-4 leading-relaxed',
        'The simplest Markdown viewer.',
      ],
      [
        'BUTTON',
        'w-full px-4 py-2 mb-3 text-sm rounded-lg border border-[var(--border-color)] hover:bg-[var(--hover-bg)] transition-colors disabled:opacity-70',
        'Set Quillmere as default .md handler',
      ],
      [
        'DIV',
        'w-full border-t border-[var(--border-color)] pt-4 mt-2 space-y-1.5 text-sm',
        expect.stringMatching(/^Document Stats/),
      ],
      [
        'DIV',
        'w-full border-t border-[var(--border-color)] pt-4 mt-3 space-y-1.5 text-sm',
        'DeveloperQuillmere contributorsWebsitequillmere.app',
      ],
      ['P', 'text-[10px] text-gray-400 mt-6', '© 2026 Quillmere contributors'],
    ]);
    expect(q('p.font-medium').className).toBe('text-xs text-gray-500 mb-2 font-medium');
    const link = q<HTMLAnchorElement>('a');
    expect([link.getAttribute('href'), link.className]).toEqual([
      '#',
      'text-blue-500 hover:underline cursor-pointer',
    ]);
    for (const row of details().children) {
      expect(row.className).toBe('flex justify-between');
      expect(row.querySelector('span')!.className).toBe('text-gray-500');
    }
  });

  it('shows the version of the project line in CMakeLists.txt', async () => {
    const cmake = readFileSync(resolve(__dirname, '../../../CMakeLists.txt'), 'utf8');
    const version = /project\(quillmere VERSION (\S+)/.exec(cmake)![1];
    await open();
    expect(q('h2 + p').textContent).toBe(`Version ${version}`);
  });

  it('closes on the backdrop and the close button, never on a click inside the card', async () => {
    await open({ path: '/d/a.md', text: 'Some text' });
    for (const inside of ['h2', 'p.leading-relaxed', 'div.space-y-1\\.5 span', 'p.mt-6']) {
      await click(q(inside));
    }
    expect(onClose).not.toHaveBeenCalled();
    await click(q('div.fixed'));
    await click(q('button.absolute'));
    expect(onClose.mock.calls).toEqual([[], []]);
  });

  it('opens the website through the URL opener and keeps the page', async () => {
    await open();
    const event = new MouseEvent('click', { bubbles: true, cancelable: true });
    await act(async () => q('a').dispatchEvent(event));
    await settle();
    expect(event.defaultPrevented).toBe(true);
    const opened = fake.calls.filter((c) => c.name === 'plugin:opener|open_url');
    expect(opened.map((c) => c.args)).toEqual([{ url: 'https://quillmere.app' }]);
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('the default-app button', () => {
  it('works, then stays at "Set as default ✓" and disabled', async () => {
    await open();
    await click(defaultButton());
    expect([defaultButton().textContent, defaultButton().disabled]).toEqual(['Working…', true]);
    expect(fake.calls.filter((c) => c.name === 'open_default_apps_settings')).toEqual([
      { name: 'open_default_apps_settings', args: {} },
    ]);
    await act(async () => answerRegistration({}));
    await settle();
    expect([defaultButton().textContent, defaultButton().disabled]).toEqual([
      'Set as default ✓',
      true,
    ]);
    expect(fake.calls.some((c) => c.name.startsWith('plugin:store'))).toBe(false);
  });

  it('shows the failure text, and hides it again while a new attempt works', async () => {
    const failure = 'write mimeapps.list: Permission denied (os error 13)';
    await open();
    await click(defaultButton());
    await act(async () => answerRegistration({ fail: failure }));
    await settle();
    expect(errorLine()?.className).toBe('text-xs text-red-600 mb-3 break-words w-full text-left');
    expect(errorLine()?.textContent).toBe(failure);
    expect(defaultButton().disabled).toBe(false);
    expect(defaultButton().textContent).toBe('Set Quillmere as default .md handler');

    await click(defaultButton());
    expect(errorLine()).toBeNull();
    await act(async () => answerRegistration({ fail: 'second: Busy (os error 16)' }));
    await settle();
    expect(errorLine()?.textContent).toBe('second: Busy (os error 16)');
  });
});

describe('the document statistics', () => {
  it.each([
    ['no document', undefined],
    ['a document with an empty text', { path: '/d/empty.md', text: '' }],
  ])('are left out for %s, and the details then have mt-2', async (_name, document_) => {
    await open(document_);
    expect(statsSection()).toBeNull();
    expect(details().className).toContain(' mt-2 ');
  });

  it('show every row in order with its classes', async () => {
    await open({ path: '/d/a.md', text: 'Hello 世界\n' });
    expect(statsRows()).toEqual([
      ['Words', 'text-gray-500', '3', ''],
      ['Chinese', 'text-gray-500 pl-3 text-xs', '2 chars', 'text-xs'],
      ['English', 'text-gray-500 pl-3 text-xs', '1 words', 'text-xs'],
      ['Characters', 'text-gray-500', '7', ''],
      ['Lines', 'text-gray-500', '2', ''],
      ['Tokens (est.)', 'text-gray-500', '~4', ''],
    ]);
  });

  it('leave out the Chinese and English rows for white space only', async () => {
    await open({ path: '/d/blank.md', text: ' \n\t\n' });
    expect(statsRows().map(([label, , value]) => `${label} ${value}`)).toEqual([
      'Words 0',
      'Characters 0',
      'Lines 3',
      'Tokens (est.) ~0',
    ]);
  });

  it('group large counts as the locale does', async () => {
    await open({ path: '/d/long.md', text: 'word '.repeat(12345) });
    expect(statsRows()[0][2]).toBe((12345).toLocaleString());
    expect((12345).toLocaleString('en')).toBe('12,345');
  });

  it('follow the active document while the box is open', async () => {
    await open({ path: '/d/a.md', text: 'one two' });
    expect(statsRows()[0][2]).toBe('2');
    await act(async () => useAppStore.getState().updateActiveTab({ rawMarkdown: 'one two 三' }));
    expect(statsRows()[0][2]).toBe('3');
    await act(async () => useAppStore.getState().addTab('/d/b.md', 'x'));
    expect(statsRows()[0][2]).toBe('1');
  });
});
