import { afterEach, expect, it, vi } from 'vitest';
import { rerenderMermaid, rerenderVega } from '../diagrams';
import { renderDocumentDiagrams } from './diagramPass';

vi.mock('../diagrams', () => ({
  rerenderMermaid: vi.fn(async () => {}),
  rerenderVega: vi.fn(async () => {}),
}));

afterEach(() => vi.clearAllMocks());

const content = {} as HTMLElement;
const DRAWN = ['<p>a</p>', '<pre><code class="language-mermaid">graph TD</code></pre>'];
const predicates = (fn: unknown) =>
  (fn as { mock: { calls: unknown[][] } }).mock.calls.map((call) => call[2] as () => boolean);

it('starts both passes with the theme and cancels the one before', () => {
  const first = renderDocumentDiagrams(content, 'light', null, DRAWN);
  const second = renderDocumentDiagrams(content, 'dark', first, DRAWN);
  expect(vi.mocked(rerenderMermaid).mock.calls.map((call) => call[1])).toEqual(['light', 'dark']);
  expect(vi.mocked(rerenderVega).mock.calls.map((call) => call[1])).toEqual(['light', 'dark']);
  const [firstMermaid, secondMermaid] = predicates(rerenderMermaid);
  const [firstVega, secondVega] = predicates(rerenderVega);
  expect([firstMermaid(), firstVega(), secondMermaid(), secondVega()]).toEqual([
    true,
    true,
    false,
    false,
  ]);
  second.cancel();
  expect([secondMermaid(), secondVega()]).toEqual([true, true]);
});

it('logs a failed pass only while it is not cancelled', async () => {
  const error = vi.spyOn(console, 'error').mockImplementation(() => {});
  let failLater: (reason: unknown) => void = () => {};
  vi.mocked(rerenderMermaid)
    .mockRejectedValueOnce('no diagrams')
    .mockReturnValueOnce(new Promise((_, reject) => (failLater = reject)));
  vi.mocked(rerenderVega).mockRejectedValueOnce('no charts');
  renderDocumentDiagrams(content, 'light', null, DRAWN);
  await new Promise((resolve) => setTimeout(resolve, 0));
  expect(error.mock.calls).toEqual([
    ['Mermaid render failed', 'no diagrams'],
    ['Vega render failed', 'no charts'],
  ]);
  const pass = renderDocumentDiagrams(content, 'light', null, DRAWN);
  pass.cancel();
  failLater('too late');
  await new Promise((resolve) => setTimeout(resolve, 0));
  expect(error).toHaveBeenCalledTimes(2);
  error.mockRestore();
});

it.each([
  ['a diagram', ['<pre><code class="language-mermaid">graph TD</code></pre>'], true],
  ['a chart', ['<p>a</p>', '<pre><code class="language-vega-lite">{}</code></pre>'], true],
  ['a drawing', ['<div class="mermaid-diagram"><pre><code class="language-mermaid">x'], true],
  ['neither', ['<h1>Charts</h1>', '<p>language of mermaids</p>'], false],
  ['nothing', [], false],
])('starts the passes for a document with %s', (_, parts, started) => {
  const previous = renderDocumentDiagrams(content, 'light', null, DRAWN);
  const [previousStopped] = predicates(rerenderMermaid);
  renderDocumentDiagrams(content, 'dark', previous, parts);
  // The pass before stops either way.
  expect(previousStopped()).toBe(true);
  expect(vi.mocked(rerenderMermaid).mock.calls.length).toBe(started ? 2 : 1);
  expect(vi.mocked(rerenderVega).mock.calls.length).toBe(started ? 2 : 1);
});
