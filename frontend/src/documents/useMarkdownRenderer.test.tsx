// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import type { Heading, RenderedDocument } from '../pipeline';
import { initialAppFields, selectActiveTab, useAppStore } from '../store';

// The pipeline is replaced by one whose runs finish when the test says so.
const pending: {
  text: string;
  resolve: (rendered: RenderedDocument) => void;
  reject: (e: unknown) => void;
}[] = [];
// Set to make the next run throw before it returns a promise.
let throwOnce: Error | null = null;
vi.mock('../pipeline', () => ({
  renderMarkdown: (text: string) => {
    if (throwOnce !== null) {
      const error = throwOnce;
      throwOnce = null;
      throw error;
    }
    return new Promise<RenderedDocument>((resolve, reject) =>
      pending.push({ text, resolve, reject }),
    );
  },
}));

const { useMarkdownRenderer } = await import('./useMarkdownRenderer');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Harness() {
  useMarkdownRenderer();
  return null;
}

let root: Root;
const store = () => useAppStore.getState();
const active = () => selectActiveTab(store());

async function finish(index: number, html: string, headings: Heading[] = []) {
  await act(async () => pending[index].resolve({ html, headings }));
}

beforeEach(async () => {
  pending.length = 0;
  useAppStore.setState({ ...initialAppFields, tabs: [], recentFiles: [] });
  root = createRoot(document.createElement('div'));
  await act(async () => root.render(<Harness />));
});

afterEach(async () => {
  await act(async () => root.unmount());
  vi.restoreAllMocks();
});

describe('useMarkdownRenderer', () => {
  it('stores the run result in the active tab and mirrors it, headings included', async () => {
    await act(async () => void store().addTab('/a.md', '# A'));
    expect(pending.map((p) => p.text)).toEqual(['# A']);
    const headings = [{ level: 1, text: 'A', id: 'a' }];
    await finish(0, '<h1 id="a">A</h1>', headings);
    expect(active().renderedHTML).toBe('<h1 id="a">A</h1>');
    expect(active().headings).toEqual(headings);
    expect(store().tabs[0].renderedHTML).toBe('<h1 id="a">A</h1>');
  });

  it('drops a late result after a tab switch', async () => {
    await act(async () => void store().addTab('/a.md', '# A'));
    await act(async () => void store().addTab('/b.md', '# B'));
    await finish(0, '<p>stale A</p>');
    expect(store().tabs.map((t) => t.renderedHTML)).toEqual(['', '']);
    await finish(1, '<p>B</p>');
    expect(store().tabs.map((t) => t.renderedHTML)).toEqual(['', '<p>B</p>']);
  });

  it('empties at once for an emptied text and drops the run still in flight', async () => {
    await act(async () => void store().addTab('/a.md', 'old'));
    await act(async () => store().updateActiveTab({ rawMarkdown: '' }));
    expect(pending).toHaveLength(1);
    await finish(0, '<p>old</p>');
    expect(active().renderedHTML).toBe('');
    expect(store().tabs[0].renderedHTML).toBe('');
  });

  it('runs white space through the processor, and nothing without a tab', async () => {
    expect(pending).toHaveLength(0);
    await act(async () => void store().addTab('/a.md', '  '));
    expect(pending.map((p) => p.text)).toEqual(['  ']);
  });

  it('logs "Failed to process markdown" and keeps the previous HTML on rejection', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await act(async () => void store().addTab('/a.md', 'one'));
    await finish(0, '<p>one</p>');
    await act(async () => store().updateActiveTab({ rawMarkdown: 'two' }));
    const failure = new Error('boom');
    await act(async () => pending[1].reject(failure));
    expect(error).toHaveBeenCalledWith('Failed to process markdown', failure);
    expect(active().renderedHTML).toBe('<p>one</p>');
    expect(active().renderFailure).toBe('boom');
    // The next text that renders takes the failure away.
    await act(async () => store().updateActiveTab({ rawMarkdown: 'three' }));
    await finish(2, '<p>three</p>');
    expect(active().renderFailure).toBeUndefined();
  });

  it('marks the failed tab alone, also when the pipeline throws at once', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await act(async () => void store().addTab('/a.md', 'fine'));
    await finish(0, '<p>fine</p>');
    throwOnce = new RangeError('Maximum call stack size exceeded');
    await act(async () => void store().addTab('/deep.md', '<div>'.repeat(20000)));
    expect(error).toHaveBeenCalledWith('Failed to process markdown', expect.any(RangeError));
    expect(active().renderFailure).toBe('Maximum call stack size exceeded');
    expect(active().renderedHTML).toBe('');
    await act(async () => void store().addTab('/b.md', '# B'));
    await finish(1, '<p>B</p>');
    expect(store().tabs.map((t) => [t.renderedHTML, t.renderFailure])).toEqual([
      ['<p>fine</p>', undefined],
      ['', 'Maximum call stack size exceeded'],
      ['<p>B</p>', undefined],
    ]);
  });

  it('starts no run when neither the text nor the tab changed', async () => {
    await act(async () => void store().addTab('/a.md', 'same'));
    await act(async () => store().updateActiveTab({ rawMarkdown: 'same' }));
    await act(async () => store().setSearchQuery('x'));
    expect(pending).toHaveLength(1);
  });
});
