// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { initialAppFields, selectActiveTab, useAppStore } from '../store';
import DocumentFailureBoundary from './DocumentFailureBoundary';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// Stands for the document view: breaks on the one document that cannot be shown.
function View() {
  const html = useAppStore((state) => selectActiveTab(state).renderedParts.join(''));
  if (html === 'deep') throw new RangeError('Maximum call stack size exceeded');
  return <div className="markdown-body">{html}</div>;
}

let container: HTMLDivElement;
let root: Root;
const store = () => useAppStore.getState();

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  useAppStore.setState({ ...initialAppFields, tabs: [], recentFiles: [] });
  container = document.createElement('div');
  root = createRoot(container);
});

afterEach(async () => {
  await act(async () => root.unmount());
  vi.restoreAllMocks();
});

it('shows the failure text in place of a view that breaks, and lets other tabs render', async () => {
  const fine = store().addTab('/fine.md', 'x');
  store().updateActiveTab({ renderedParts: ['fine text'] });
  store().addTab('/deep.md', 'y');
  store().updateActiveTab({ renderedParts: ['deep'] });
  await act(async () =>
    root.render(
      <DocumentFailureBoundary>
        <View />
      </DocumentFailureBoundary>,
    ),
  );
  expect(container.querySelector('[role="alert"]')?.textContent).toBe(
    'This document could not be displayed.Maximum call stack size exceeded',
  );
  await act(async () => store().setActiveTab(fine));
  expect(container.querySelector('[role="alert"]')).toBeNull();
  expect(container.querySelector('.markdown-body')?.textContent).toBe('fine text');
});
