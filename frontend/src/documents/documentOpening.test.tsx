// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { installFakeNative, installMarkdownRenderer, type FakeNative } from '../testing';
import { initialAppFields, useAppStore } from '../store';
import AppRoot from '../AppRoot';
import { loadFile } from './loadFile';
import { prefetchInitialFile } from './documentEvents';
import { useOpenFailure } from './openFailure';

// The document commands in the order the page issued them, against a fake native side.
const DOCUMENT_COMMANDS = ['read_file', 'unwatch_file', 'watch_file'];

let fake: FakeNative;
let files: Record<string, string>;
let root: Root | null = null;
let initialFile: string | null;
let uninstallRenderer = () => {};

const emit = (name: string, payload: unknown) => fake.emit(name, payload);

/** Lets every pending reply, store change and effect run. */
async function settle() {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

function documentCalls(): string[] {
  return fake.calls
    .filter((call) => DOCUMENT_COMMANDS.includes(call.name))
    .map((call) => (call.args.path === undefined ? call.name : `${call.name} ${call.args.path}`));
}

/** Clears the record, runs `action`, and gives back the document commands it caused. */
async function callsOf(action: () => unknown): Promise<string[]> {
  fake.calls.length = 0;
  await action();
  await settle();
  return documentCalls();
}

/** What the native side watches once `calls` have run in order, starting from `before`. */
function watchedAfter(calls: string[], before: string | null = null): string | null {
  let watched = before;
  for (const call of calls) {
    if (call === 'unwatch_file') watched = null;
    else if (call.startsWith('watch_file ')) watched = call.slice('watch_file '.length);
  }
  return watched;
}

const state = () => useAppStore.getState();
const activeTab = () => state().tabs.find((tab) => tab.id === state().activeTabId);

beforeEach(async () => {
  uninstallRenderer = installMarkdownRenderer();
  useAppStore.setState({ ...initialAppFields, tabs: [], recentFiles: [] });
  files = { '/d/a.md': '# A', '/d/b.md': '# B', '/d/c.md': '# C', '/d/notes.txt': 'plain' };
  initialFile = null;
  fake = installFakeNative()
    .on('read_file', ({ path }) => {
      if (typeof path === 'string' && path in files) return files[path];
      throw 'No such file or directory (os error 2)';
    })
    .on('watch_file', () => null)
    .on('unwatch_file', () => null)
    .on('get_initial_file', () => {
      const path = initialFile;
      initialFile = null;
      return path;
    })
    .on('plugin:store|load', () => 1)
    .on('plugin:store|get', () => [null, false])
    .on('plugin:store|set', () => null)
    .on('plugin:store|save', () => null);
});

async function mount() {
  const element = document.createElement('div');
  document.body.append(element);
  root = createRoot(element);
  root.render(<AppRoot />);
  await settle();
}

afterEach(() => {
  root?.unmount();
  root = null;
  fake.restore();
  uninstallRenderer();
  vi.restoreAllMocks();
});

describe('subscriptions', () => {
  it('go through the event service: launches and drops from mount, changes while a tab is active', async () => {
    await mount();
    expect(fake.listening().sort()).toEqual(['drag-drop', 'file-association-open']);
    await loadFile('/d/a.md');
    await settle();
    expect(fake.listening().sort()).toEqual(['drag-drop', 'file-association-open', 'file-changed']);
    await loadFile('/d/b.md');
    await settle();
    expect(fake.listening().filter((name) => name === 'file-changed')).toHaveLength(1);
    root?.unmount();
    root = null;
    await settle();
    expect(fake.listening()).toEqual([]);
  });
});

describe('the native calls of each way of opening and switching', () => {
  it('opening a path that no tab holds reads it, then watches it', async () => {
    await mount();
    const calls = await callsOf(() => loadFile('/d/a.md'));
    expect(calls).toEqual([
      'read_file /d/a.md',
      'unwatch_file',
      'watch_file /d/a.md',
      'unwatch_file',
      'watch_file /d/a.md',
    ]);
    expect(activeTab()).toMatchObject({ path: '/d/a.md', name: 'a.md', rawMarkdown: '# A' });
    expect(state().recentFiles).toEqual(['/d/a.md']);
  });

  it('a failed read changes nothing and leaves the watch alone', async () => {
    await mount();
    await loadFile('/d/a.md');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const calls = await callsOf(() => loadFile('/d/gone.md'));
    expect(calls).toEqual(['read_file /d/gone.md']);
    expect(state().tabs.map((tab) => tab.path)).toEqual(['/d/a.md']);
    expect(state().recentFiles).toEqual(['/d/a.md']);
    expect(error).toHaveBeenCalledWith(
      'Failed to load file',
      'No such file or directory (os error 2)',
    );
  });

  it('shows a failed open in a notice that the user dismisses', async () => {
    useOpenFailure.getState().dismiss();
    await mount();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    files['/d/notes.md'] = '';
    fake.on('read_file', ({ path }) => {
      if (path === '/d/notes.md') throw 'stream did not contain valid UTF-8';
      throw 'No such file or directory (os error 2)';
    });
    const notice = () => document.querySelector('.open-failure-notice');
    expect(notice()).toBeNull();
    await loadFile('/d/notes.md');
    await settle();
    expect(notice()?.textContent).toBe(
      'Could not open notes.md: stream did not contain valid UTF-8',
    );
    expect(notice()?.classList.contains('no-print')).toBe(true);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    // A later failure replaces the text; the button takes the notice away.
    await loadFile('C:\\docs\\gone.md');
    await settle();
    expect(notice()?.textContent).toBe(
      'Could not open gone.md: No such file or directory (os error 2)',
    );
    notice()!.querySelector('button')!.click();
    await settle();
    expect(notice()).toBeNull();
  });

  it('a failed watch keeps the new tab and its recent entry, and is logged', async () => {
    await mount();
    fake.on('watch_file', () => {
      throw 'cannot watch';
    });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    // The watch effect's own rejection is not caught by design; keep it from failing the run.
    const unhandled = (event: PromiseRejectionEvent) => event.preventDefault();
    window.addEventListener('unhandledrejection', unhandled);
    const onUnhandled = () => {};
    process.on('unhandledRejection', onUnhandled);
    await loadFile('/d/a.md');
    await settle();
    process.off('unhandledRejection', onUnhandled);
    window.removeEventListener('unhandledrejection', unhandled);
    expect(activeTab()?.path).toBe('/d/a.md');
    expect(state().recentFiles).toEqual(['/d/a.md']);
    expect(error).toHaveBeenCalledWith('Failed to load file', 'cannot watch');
  });

  it('opening the path of an inactive tab activates it and reads it again once watched', async () => {
    await mount();
    await loadFile('/d/a.md');
    await loadFile('/d/b.md');
    await settle();
    const calls = await callsOf(() => loadFile('/d/a.md'));
    // loadFile's pair and the active-tab watch's pair, which may interleave, then the re-read.
    expect([...calls].sort()).toEqual([
      'read_file /d/a.md',
      'unwatch_file',
      'unwatch_file',
      'watch_file /d/a.md',
      'watch_file /d/a.md',
    ]);
    expect(calls.indexOf('read_file /d/a.md')).toBeGreaterThan(calls.indexOf('watch_file /d/a.md'));
    expect(watchedAfter(calls)).toBe('/d/a.md');
    expect(activeTab()?.path).toBe('/d/a.md');
    expect(state().recentFiles).toEqual(['/d/b.md', '/d/a.md']);
  });

  it('opening the path of the active tab only renews the watch', async () => {
    await mount();
    await loadFile('/d/a.md');
    await settle();
    expect(await callsOf(() => loadFile('/d/a.md'))).toEqual([
      'unwatch_file',
      'watch_file /d/a.md',
    ]);
    expect(state().tabs).toHaveLength(1);
  });

  it('two opens of one path at the same time give one tab', async () => {
    await mount();
    const calls = await callsOf(() => Promise.all([loadFile('/d/a.md'), loadFile('/d/a.md')]));
    expect(state().tabs.map((tab) => tab.path)).toEqual(['/d/a.md']);
    expect(state().recentFiles).toEqual(['/d/a.md']);
    expect(watchedAfter(calls)).toBe('/d/a.md');
  });

  it('another form of the same path opens a second tab', async () => {
    files['/d/A.md'] = '# A';
    await mount();
    await loadFile('/d/a.md');
    await loadFile('/d/A.md');
    expect(state().tabs.map((tab) => tab.path)).toEqual(['/d/a.md', '/d/A.md']);
  });

  describe('with three tabs open, the last one active', () => {
    beforeEach(async () => {
      await mount();
      for (const path of ['/d/a.md', '/d/b.md', '/d/c.md']) await loadFile(path);
      await settle();
    });

    const tabId = (path: string) => state().tabs.find((tab) => tab.path === path)!.id;

    it.each<[string, () => void, string[], string | null]>([
      [
        'switching tabs',
        () => state().setActiveTab(tabId('/d/a.md')),
        ['unwatch_file', 'watch_file /d/a.md', 'read_file /d/a.md'],
        '/d/a.md',
      ],
      [
        'closing the active tab',
        () => state().closeTab(tabId('/d/c.md')),
        ['unwatch_file', 'watch_file /d/b.md', 'read_file /d/b.md'],
        '/d/b.md',
      ],
      ['closing an inactive tab', () => state().closeTab(tabId('/d/a.md')), [], '/d/c.md'],
    ])('%s', async (_, action, expected, active) => {
      expect(await callsOf(action)).toEqual(expected);
      expect(activeTab()?.path ?? null).toBe(active);
    });

    it('closing the last tab leaves its watch, and its notices are ignored', async () => {
      for (const path of ['/d/c.md', '/d/b.md']) {
        state().closeTab(tabId(path));
        await settle();
      }
      expect(fake.listening()).toContain('file-changed');
      expect(await callsOf(() => state().closeTab(tabId('/d/a.md')))).toEqual([]);
      expect(state().activeTabId).toBeNull();
      // With no active tab the page stops listening, so the host sends it nothing.
      expect(fake.listening()).not.toContain('file-changed');
      expect(await callsOf(() => emit('file-changed', '/d/a.md'))).toEqual([]);
    });
  });
});

describe('changes on disk', () => {
  beforeEach(async () => {
    await mount();
    await loadFile('/d/a.md');
    await loadFile('/d/b.md');
    await settle();
  });

  it('a notice for the active file re-reads it into its tab', async () => {
    files['/d/b.md'] = '# B changed';
    expect(await callsOf(() => emit('file-changed', '/d/b.md'))).toEqual(['read_file /d/b.md']);
    expect(activeTab()?.rawMarkdown).toBe('# B changed');
  });

  it.each([
    ['an inactive file', '/d/a.md'],
    ['the active path in another letter case', '/d/B.md'],
  ])('a notice for %s is ignored', async (_, payload) => {
    expect(await callsOf(() => emit('file-changed', payload))).toEqual([]);
  });

  it('text that arrives after a switch of tab is dropped', async () => {
    let release: (text: string) => void = () => {};
    fake.on('read_file', () => new Promise<string>((resolve) => (release = resolve)));
    emit('file-changed', '/d/b.md');
    await settle();
    const b = activeTab()!.id;
    state().setActiveTab(state().tabs[0].id);
    release('# late');
    await settle();
    expect(state().tabs.find((tab) => tab.id === b)?.rawMarkdown).toBe('# B');
    expect(activeTab()?.rawMarkdown).toBe('# A');
  });

  it('an older read that answers after a newer one does not set the text', async () => {
    const pending: ((text: string) => void)[] = [];
    fake.on('read_file', () => new Promise<string>((resolve) => pending.push(resolve)));
    emit('file-changed', '/d/b.md');
    emit('file-changed', '/d/b.md');
    await settle();
    expect(pending).toHaveLength(2);
    pending[1]('# B saved');
    await settle();
    pending[0]('# B half-written');
    await settle();
    expect(activeTab()?.rawMarkdown).toBe('# B saved');
  });

  it('a tab that comes to the front again shows what its file holds now', async () => {
    files['/d/a.md'] = '# A changed while behind';
    await callsOf(() => state().setActiveTab(state().tabs[0].id));
    expect(activeTab()?.rawMarkdown).toBe('# A changed while behind');
  });

  it('a failed re-read keeps the text and is logged', async () => {
    delete files['/d/b.md'];
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await callsOf(() => emit('file-changed', '/d/b.md'));
    expect(activeTab()?.rawMarkdown).toBe('# B');
    expect(error).toHaveBeenCalledWith(
      'Failed to reload file',
      'No such file or directory (os error 2)',
    );
  });
});

describe('documents from outside the page', () => {
  it.each<[string, string, unknown, string[]]>([
    ['a later launch of a Markdown file', 'file-association-open', '/d/a.md', ['/d/a.md']],
    ['a later launch with an upper-case suffix', 'file-association-open', '/d/UP.MD', ['/d/UP.MD']],
    ['a later launch of another kind of file', 'file-association-open', '/d/notes.txt', []],
    ['a later launch with an empty path', 'file-association-open', '', []],
    [
      'a drop, Markdown first',
      'drag-drop',
      { type: 'drop', paths: ['/d/a.md', '/d/notes.txt'], position: { x: 0, y: 0 } },
      ['/d/a.md'],
    ],
    [
      'a drop, text file first',
      'drag-drop',
      { type: 'drop', paths: ['/d/notes.txt', '/d/a.md'], position: { x: 0, y: 0 } },
      [],
    ],
    [
      'a drop without paths',
      'drag-drop',
      { type: 'drop', paths: [], position: { x: 0, y: 0 } },
      [],
    ],
    [
      'a drag entering the window',
      'drag-drop',
      { type: 'enter', paths: ['/d/a.md'], position: { x: 0, y: 0 } },
      [],
    ],
  ])('%s', async (_, event, payload, opened) => {
    files['/d/UP.MD'] = '# up';
    await mount();
    await callsOf(() => emit(event, payload));
    expect(state().tabs.map((tab) => tab.path)).toEqual(opened);
  });

  it('the start-up file opens once, whatever its suffix', async () => {
    initialFile = '/d/notes.txt';
    await mount();
    expect(state().tabs.map((tab) => tab.path)).toEqual(['/d/notes.txt']);
    expect(fake.calls.filter((call) => call.name === 'get_initial_file')).toHaveLength(1);
  });

  it('the start-up file asked for before the page is up is read once, then watched', async () => {
    initialFile = '/d/a.md';
    prefetchInitialFile();
    prefetchInitialFile();
    await settle();
    expect(documentCalls()).toEqual(['read_file /d/a.md']);
    await mount();
    const calls = documentCalls();
    expect(calls.filter((call) => call.startsWith('read_file'))).toEqual(['read_file /d/a.md']);
    expect(watchedAfter(calls)).toBe('/d/a.md');
    expect(activeTab()?.rawMarkdown).toBe('# A');
    expect(fake.calls.filter((call) => call.name === 'get_initial_file')).toHaveLength(1);
  });

  it('a start-up file read before the page is up and not there is told in the notice', async () => {
    useOpenFailure.getState().dismiss();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    initialFile = '/d/gone.md';
    prefetchInitialFile();
    await settle();
    await mount();
    expect(state().tabs).toEqual([]);
    expect(useOpenFailure.getState().message).toBe(
      'Could not open gone.md: No such file or directory (os error 2)',
    );
  });
});
