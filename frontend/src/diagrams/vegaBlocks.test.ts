// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Loader } from 'vega';

interface EmbedCall {
  element: HTMLElement;
  placed: boolean;
  spec: Record<string, unknown>;
  options: Record<string, unknown> & { loader: Loader };
}

// The chart embedder stands in as a fake: it draws an `svg` into the element, or does what
// `embedder.answer` says; a spec naming `data.url` is loaded through the loader, whose
// failure only warns, as the real embedder does. The chart module registers its readers at
// each load (`embedder.loads`), and fails to load while `embedder.brokenLoad` is set.
const embedder = vi.hoisted(() => {
  const state = {
    calls: [] as EmbedCall[],
    running: 0,
    mostAtOnce: 0,
    answer: null as null | ((call: EmbedCall) => Promise<void>),
    loads: 0,
    brokenLoad: false,
    module: () => ({
      vega: {
        formats(name: string) {
          if (name === 'csv') state.loads++;
          if (state.brokenLoad) throw new Error('Failed to fetch dynamically imported module');
        },
      },
      default: async (
        element: HTMLElement,
        spec: EmbedCall['spec'],
        options: EmbedCall['options'],
      ) => {
        const call = { element, placed: element.isConnected, spec, options };
        state.calls.push(call);
        state.running++;
        state.mostAtOnce = Math.max(state.mostAtOnce, state.running);
        try {
          if (state.answer !== null) return await state.answer(call);
          const data = spec.data as { url?: string } | undefined;
          if (data?.url !== undefined) await options.loader.load(data.url).catch(() => {});
          element.innerHTML = '<svg class="marks"></svg>';
        } finally {
          state.running--;
        }
      },
    }),
  };
  return state;
});

vi.mock('vega-embed', () => embedder.module());

type Charts = typeof import('./rerenderVega') & typeof import('./renderVegaBlocks');

// Each test is a fresh page: the embedder's load starts anew.
async function freshPage(): Promise<Charts> {
  vi.resetModules();
  return { ...(await import('./rerenderVega')), ...(await import('./renderVegaBlocks')) };
}

function contentOf(html: string): HTMLElement {
  const container = document.createElement('div');
  container.innerHTML = html;
  document.body.append(container);
  return container;
}

const BAR = '{"mark":"bar","data":{"values":[{"a":1}]}}\n';
const block = (source: string, tag = 'vega-lite') =>
  `<pre><code class="language-${tag}">${source}</code></pre>`;
const errorOf = (content: Element) => content.querySelector('pre.vega-error')?.textContent;

beforeEach(() => {
  Object.assign(embedder, { calls: [], running: 0, mostAtOnce: 0, answer: null });
  Object.assign(embedder, { loads: 0, brokenLoad: false });
});
afterEach(() => {
  document.body.innerHTML = '';
});

describe('drawing chart blocks', () => {
  it('loads nothing for a document without a chart block', async () => {
    const { renderVegaBlocks } = await freshPage();
    await renderVegaBlocks(contentOf('<pre><code class="language-json">{}</code></pre>'), 'light');
    expect(embedder.loads).toBe(0);
  });

  it('embeds each block in its mode, in document order, with the page options', async () => {
    const { renderVegaBlocks } = await freshPage();
    const content = contentOf(block(BAR) + block('{"marks":[]}\n', 'vega') + block(BAR));
    await renderVegaBlocks(content, 'dark');
    expect(embedder.calls.map(({ options }) => options.mode)).toEqual([
      'vega-lite',
      'vega',
      'vega-lite',
    ]);
    expect(embedder.calls[0].options).toEqual({
      mode: 'vega-lite',
      actions: false,
      renderer: 'svg',
      theme: 'dark',
      loader: expect.anything(),
      ast: true,
    });
    const charts = [...content.querySelectorAll('div.vega-chart')];
    expect(charts.map((chart) => chart.getAttribute('data-vega-mode'))).toEqual([
      'vega-lite',
      'vega',
      'vega-lite',
    ]);
    expect(charts[0].getAttribute('data-vega-source')).toBe(BAR);
    expect(charts[0].getAttribute('data-vega-rendered')).toBe('1');
    expect(charts[0].innerHTML).toBe('<svg class="marks"></svg>');
    expect(embedder.calls.every(({ placed }) => placed)).toBe(true);
    expect(embedder.mostAtOnce).toBe(1);
  });

  it('leaves the theme unset for the light page', async () => {
    const { renderVegaBlocks } = await freshPage();
    await renderVegaBlocks(contentOf(block(BAR)), 'light');
    expect(embedder.calls[0].options).not.toHaveProperty('theme');
  });

  it('replaces a raw-HTML code element outside any pre by the chart itself', async () => {
    const { renderVegaBlocks } = await freshPage();
    const content = contentOf(`<p><code class="language-vega-lite">${BAR}</code></p>`);
    await renderVegaBlocks(content, 'light');
    expect(content.querySelector('p > div.vega-chart > svg')).not.toBeNull();
  });

  it('shows a block that is not JSON as an error block in its place, without embedding', async () => {
    const { renderVegaBlocks } = await freshPage();
    const content = contentOf(block('{"mark": bar}\n') + block(BAR));
    await renderVegaBlocks(content, 'light');
    const error = content.querySelector('pre.vega-error');
    expect(error?.getAttribute('data-vega-rendered')).toBe('1');
    expect(error?.textContent?.split('\n').slice(0, 2)).toEqual([
      'Vega render error:',
      expect.stringMatching(/^Invalid JSON: ./),
    ]);
    expect(error?.textContent).toMatch(/\n\nSource:\n\{"mark": bar\}\n$/);
    expect(embedder.calls).toHaveLength(1);
  });

  it('puts the chart in place first and replaces it by the error block when embedding fails', async () => {
    const { renderVegaBlocks } = await freshPage();
    embedder.answer = async () => Promise.reject(new Error('Unrecognized signal name: "x"'));
    const content = contentOf(block(BAR));
    await renderVegaBlocks(content, 'light');
    expect(embedder.calls[0].placed).toBe(true);
    expect(content.querySelector('.vega-chart')).toBeNull();
    expect(errorOf(content)).toBe(
      `Vega render error:\nUnrecognized signal name: "x"\n\nSource:\n${BAR}`,
    );
  });

  it('skips a chart removed while it was being drawn, silently', async () => {
    const { renderVegaBlocks } = await freshPage();
    embedder.answer = async ({ element }) => {
      element.remove();
      throw new Error('too late');
    };
    const content = contentOf(`<section>${block(BAR)}</section>`);
    await renderVegaBlocks(content, 'light');
    expect(content.innerHTML).toBe('<section></section>');
  });

  it('does not let a chart set its own embedding options', async () => {
    const { renderVegaBlocks } = await freshPage();
    const spec = {
      mark: 'bar',
      usermeta: { embedOptions: { actions: true, ast: false }, note: 'kept' },
    };
    await renderVegaBlocks(contentOf(block(JSON.stringify(spec))), 'light');
    expect(embedder.calls[0].spec.usermeta).toEqual({ note: 'kept' });
  });
});

describe('what a chart may reach', () => {
  it.each([
    ['a web address', 'https://example.com/data.csv'],
    ['a file URL', 'file:///etc/passwd'],
    ['a path beside the page', 'data/cars.json'],
  ])('refuses data named by %s and shows the refusal', async (_, url) => {
    const { renderVegaBlocks } = await freshPage();
    const source = JSON.stringify({ mark: 'point', data: { url } });
    const content = contentOf(block(source));
    await renderVegaBlocks(content, 'light');
    expect(errorOf(content)?.split('\n')[1]).toBe(
      `Refused to load ${url}: a chart may use only the data written in the document`,
    );
  });

  it('shows a refusal that comes after the chart was drawn', async () => {
    const { renderVegaBlocks } = await freshPage();
    let later: () => Promise<unknown> = async () => {};
    embedder.answer = async ({ options }) => {
      later = () => options.loader.sanitize('https://example.com/x.png', { context: 'image' });
    };
    const content = contentOf(block(BAR));
    await renderVegaBlocks(content, 'light');
    expect(content.querySelector('.vega-chart')).not.toBeNull();
    await expect(later()).rejects.toThrow(/Refused to load https:\/\/example.com\/x.png/);
    expect(errorOf(content)?.split('\n')[1]).toMatch(
      /^Refused to load https:\/\/example.com\/x.png/,
    );
  });

  it('hands a clicked chart link to the document as a click on a link in the chart', async () => {
    const { renderVegaBlocks } = await freshPage();
    const content = contentOf(block(BAR));
    await renderVegaBlocks(content, 'light');
    const clicks: [string | null, boolean][] = [];
    content.addEventListener('click', (event) => {
      const link = (event.target as Element).closest('a');
      clicks.push([link?.getAttribute('href') ?? null, event.defaultPrevented]);
    });
    const { loader } = embedder.calls[0].options;
    await expect(loader.sanitize('javascript:alert(1)', { context: 'href' })).rejects.toThrow();
    expect(clicks).toEqual([['javascript:alert(1)', true]]);
    expect(content.querySelector('.vega-chart a')).toBeNull();
  });
});

describe('loading the embedder', () => {
  it('fails every later pass at once after a failed load, leaving the blocks as code', async () => {
    const { renderVegaBlocks } = await freshPage();
    embedder.brokenLoad = true;
    const content = contentOf(block(BAR));
    const failure = await renderVegaBlocks(content, 'light').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    await expect(renderVegaBlocks(contentOf(block(BAR, 'vega')), 'dark')).rejects.toBe(failure);
    expect(embedder.loads).toBe(1);
    expect(content.querySelector('pre > code:not([data-vega-claimed])')?.textContent).toBe(BAR);
  });
});

describe('drawing again for another theme', () => {
  it('turns every chart back into its source block, also one still drawing; errors stay', async () => {
    const { renderVegaBlocks, rerenderVega } = await freshPage();
    const content = contentOf(block('not json\n') + block(BAR) + block('{"marks":[]}\n', 'vega'));
    let finishFirst: () => void = () => {};
    embedder.answer = ({ element }) =>
      new Promise((resolve) => (finishFirst = () => resolve(void (element.innerHTML = '<svg/>'))));
    let cancelled = false;
    const first = renderVegaBlocks(content, 'light', () => cancelled);
    await vi.waitFor(() => expect(embedder.running).toBe(1));
    const errorText = errorOf(content);

    cancelled = true;
    embedder.answer = null;
    const second = rerenderVega(content, 'dark');
    expect([...content.querySelectorAll('pre > code')].map((code) => code.className)).toEqual([
      'language-vega-lite',
      'language-vega',
    ]);
    await second;
    finishFirst();
    await first;
    expect(errorOf(content)).toBe(errorText);
    expect([...content.querySelectorAll('.vega-chart')].map((chart) => chart.innerHTML)).toEqual([
      '<svg class="marks"></svg>',
      '<svg class="marks"></svg>',
    ]);
    expect(embedder.calls.slice(-2).map(({ options }) => [options.mode, options.theme])).toEqual([
      ['vega-lite', 'dark'],
      ['vega', 'dark'],
    ]);
    expect(content.querySelector('[data-vega-claimed]')).toBeNull();
  });

  it('ends at once when cancelled before it starts', async () => {
    const { renderVegaBlocks, rerenderVega } = await freshPage();
    const content = contentOf(block(BAR));
    await renderVegaBlocks(content, 'light');
    await rerenderVega(content, 'dark', () => true);
    expect(content.querySelector('.vega-chart')).not.toBeNull();
    expect(embedder.calls).toHaveLength(1);
  });
});
