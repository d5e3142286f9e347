// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import type { Heading, RenderedParts, RenderRequestOptions } from '../pipeline';
import { initialAppFields, selectActiveTab, useAppStore } from '../store';
import { installMarkdownRenderer } from '../testing';
import { useMarkdownRenderer } from './useMarkdownRenderer';

// The renderer is replaced by one whose runs finish when the test says so.
const pending: {
  text: string;
  options: RenderRequestOptions;
  resolve: (rendered: RenderedParts | null) => void;
  reject: (e: unknown) => void;
}[] = [];
const forgotten: string[] = [];
// Set to make the next run throw before it returns a promise.
let throwOnce: Error | null = null;
let uninstall = () => {};

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Harness() {
  useMarkdownRenderer();
  return null;
}

let root: Root;
const store = () => useAppStore.getState();
const active = () => selectActiveTab(store());

async function finish(index: number, html: string, headings: Heading[] = []) {
  await act(async () => pending[index].resolve({ parts: [html], headings }));
}

const shown = () => active().renderedParts.join('');

beforeEach(async () => {
  pending.length = 0;
  forgotten.length = 0;
  uninstall = installMarkdownRenderer({
    render(text, options) {
      if (throwOnce !== null) {
        const error = throwOnce;
        throwOnce = null;
        throw error;
      }
      return new Promise((resolve, reject) => pending.push({ text, options, resolve, reject }));
    },
    forget: (key) => forgotten.push(key),
  });
  useAppStore.setState({ ...initialAppFields, tabs: [], recentFiles: [] });
  root = createRoot(document.createElement('div'));
  await act(async () => root.render(<Harness />));
});

afterEach(async () => {
  await act(async () => root.unmount());
  uninstall();
  vi.restoreAllMocks();
});

describe('useMarkdownRenderer', () => {
  it('stores the run result in the active tab and mirrors it, headings included', async () => {
    await act(async () => void store().addTab('/a.md', '# A'));
    expect(pending.map((p) => p.text)).toEqual(['# A']);
    const headings = [{ level: 1, text: 'A', id: 'a' }];
    await finish(0, '<h1 id="a">A</h1>', headings);
    expect(shown()).toBe('<h1 id="a">A</h1>');
    expect(active().headings).toEqual(headings);
    expect(store().tabs[0].renderedParts.join('')).toBe('<h1 id="a">A</h1>');
  });

  it('drops a late result after a tab switch', async () => {
    await act(async () => void store().addTab('/a.md', '# A'));
    await act(async () => void store().addTab('/b.md', '# B'));
    await finish(0, '<p>stale A</p>');
    expect(store().tabs.map((t) => t.renderedParts.join(''))).toEqual(['', '']);
    await finish(1, '<p>B</p>');
    expect(store().tabs.map((t) => t.renderedParts.join(''))).toEqual(['', '<p>B</p>']);
  });

  it('empties at once for an emptied text and drops the run still in flight', async () => {
    await act(async () => void store().addTab('/a.md', 'old'));
    await act(async () => store().updateActiveTab({ rawMarkdown: '' }));
    expect(pending).toHaveLength(1);
    await finish(0, '<p>old</p>');
    expect(shown()).toBe('');
    expect(store().tabs[0].renderedParts.join('')).toBe('');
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
    expect(shown()).toBe('<p>one</p>');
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
    expect(shown()).toBe('');
    await act(async () => void store().addTab('/b.md', '# B'));
    await finish(1, '<p>B</p>');
    expect(store().tabs.map((t) => [t.renderedParts.join(''), t.renderFailure])).toEqual([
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

  it('shows the first screen of a tab that shows nothing, then the whole; keyed by the tab', async () => {
    const id = await act(async () => store().addTab('/a.md', 'long'));
    expect(pending[0].options.documentKey).toBe(id);
    await act(async () => pending[0].options.onLeadingPart!({ parts: ['<p>1</p>'], headings: [] }));
    expect(active().renderedParts).toEqual(['<p>1</p>']);
    expect(active().leadingPartOnly).toBe(true);
    await act(async () => pending[0].resolve({ parts: ['<p>1</p>', '\n<p>2</p>'], headings: [] }));
    expect(active().renderedParts).toEqual(['<p>1</p>', '\n<p>2</p>']);
    expect(active().leadingPartOnly).toBeUndefined();
    // Over a shown document the leading part would cut it short: none is asked for.
    await act(async () => store().updateActiveTab({ rawMarkdown: 'longer' }));
    expect(pending[1].options.onLeadingPart).toBeUndefined();
  });

  it('drops the first screen and the result of a run made moot', async () => {
    await act(async () => void store().addTab('/a.md', 'one'));
    await act(async () => store().updateActiveTab({ rawMarkdown: 'two' }));
    await act(async () => pending[0].options.onLeadingPart!({ parts: ['<p>o</p>'], headings: [] }));
    await act(async () => pending[0].resolve(null));
    expect(active().renderedParts).toEqual([]);
    await finish(1, '<p>two</p>');
    expect(shown()).toBe('<p>two</p>');
  });

  it('lets the renderer forget the documents of closed tabs, and of those alone', async () => {
    const a = await act(async () => store().addTab('/a.md', 'a'));
    const b = await act(async () => store().addTab('/b.md', 'b'));
    await act(async () => store().closeTab(a));
    expect(forgotten).toEqual([a]);
    await act(async () => store().closeTab(b));
    expect(forgotten).toEqual([a, b]);
  });
});
