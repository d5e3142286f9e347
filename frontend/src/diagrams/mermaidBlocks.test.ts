// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The diagram library stands in as a fake: `render` answers from `library.answer`, which a
// test may replace to hold a drawing back or to fail it; `initialize` fails while
// `library.brokenInitialize` is set.
const library = vi.hoisted(() => {
  type Answer = (id: string, text: string) => Promise<{ svg: string; bindFunctions?: unknown }>;
  const drawOrFail: Answer = async (id, text) => {
    if (text.includes('syntax error'))
      throw new Error(`Parse error on line 2:\n${text.split('\n')[1]}`);
    return { svg: `<svg id="${id}"><text>${text.length}</text></svg>` };
  };
  const state = {
    drawOrFail,
    answer: drawOrFail,
    running: 0,
    mostAtOnce: 0,
    initialize: [] as unknown[],
    brokenInitialize: false,
    ids: [] as string[],
    module: () => ({
      default: {
        initialize(options: unknown) {
          state.initialize.push(options);
          if (state.brokenInitialize) throw new Error('Cannot initialise the diagram library');
        },
        async render(id: string, text: string) {
          state.ids.push(id);
          state.running++;
          state.mostAtOnce = Math.max(state.mostAtOnce, state.running);
          try {
            return await state.answer(id, text);
          } finally {
            state.running--;
          }
        },
      },
    }),
  };
  return state;
});

vi.mock('mermaid', () => library.module());

type Diagrams = typeof import('./rerenderMermaid') & typeof import('./renderMermaidBlocks');

// Each test is a fresh page: the library's load and the render counter start anew.
async function freshPage(): Promise<Diagrams> {
  vi.resetModules();
  return { ...(await import('./rerenderMermaid')), ...(await import('./renderMermaidBlocks')) };
}

function contentOf(html: string): HTMLElement {
  const container = document.createElement('div');
  container.innerHTML = html;
  document.body.append(container);
  return container;
}

const block = (text: string) => `<pre><code class="language-mermaid">${text}</code></pre>`;
const FLOW = 'graph TD\nA-->B\n';

beforeEach(() => {
  Object.assign(library, { running: 0, mostAtOnce: 0 });
  Object.assign(library, { answer: library.drawOrFail, initialize: [], ids: [] });
  library.brokenInitialize = false;
});
afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

const options = (theme: string) => ({
  startOnLoad: false,
  theme,
  securityLevel: 'strict',
  fontFamily: 'inherit',
  secure: expect.arrayContaining(['securityLevel', 'secure', 'dompurifyConfig']),
  suppressErrorRendering: true,
});

describe('drawing diagram blocks', () => {
  it('loads nothing for a document without a diagram block, nor for a capital-M tag', async () => {
    const { renderMermaidBlocks } = await freshPage();
    const content = contentOf(
      `<p>text</p><pre><code class="language-Mermaid">${FLOW}</code></pre>`,
    );
    await renderMermaidBlocks(content, 'light');
    // A load always initialises the library.
    expect(library.initialize).toEqual([]);
    expect(content.querySelector('code.language-Mermaid')?.textContent).toBe(FLOW);
  });

  it('draws a block in place of its pre, keeping the source with its final line break', async () => {
    const { renderMermaidBlocks } = await freshPage();
    const bound: Element[] = [];
    library.answer = async (id) => ({
      svg: `<svg id="${id}"></svg>`,
      bindFunctions: (element: Element) => bound.push(element),
    });
    const content = contentOf(`<p>before</p>${block(FLOW)}<p>after</p>`);
    await renderMermaidBlocks(content, 'light');
    const drawing = content.children[1];
    expect(drawing.className).toBe('mermaid-diagram');
    expect(drawing.getAttribute('data-mermaid-rendered')).toBe('1');
    expect(drawing.getAttribute('data-mermaid-source')).toBe(FLOW);
    expect(drawing.innerHTML).toMatch(/^<svg id="mermaid-\d+-1"><\/svg>$/);
    expect(bound).toEqual([drawing]);
    expect(content.querySelector('pre')).toBeNull();
    expect(library.initialize).toEqual([options('default')]);
  });

  it('replaces a raw-HTML code element outside any pre by the drawing itself', async () => {
    const { renderMermaidBlocks } = await freshPage();
    const content = contentOf(`<p>inline <code class="language-mermaid">${FLOW}</code> end</p>`);
    await renderMermaidBlocks(content, 'light');
    expect(content.querySelector('p > div.mermaid-diagram > svg')).not.toBeNull();
    expect(content.querySelector('p')?.firstChild?.textContent).toBe('inline ');
  });

  it('shows a diagram that cannot be drawn as an error block and goes on', async () => {
    const { renderMermaidBlocks } = await freshPage();
    const broken = 'graph TD\nA--syntax error\n';
    const content = contentOf(block(broken) + block(FLOW));
    await renderMermaidBlocks(content, 'light');
    const error = content.querySelector('pre.mermaid-error');
    expect(error?.getAttribute('data-mermaid-rendered')).toBe('1');
    expect(error?.textContent).toBe(
      `Mermaid render error:\nParse error on line 2:\nA--syntax error\n\nSource:\n${broken}`,
    );
    expect(content.querySelectorAll('.mermaid-diagram')).toHaveLength(1);
  });

  it('takes the text form of a failure that is no error object', async () => {
    const { renderMermaidBlocks } = await freshPage();
    library.answer = () => Promise.reject('no diagram type');
    const content = contentOf(block('nonsense\n'));
    await renderMermaidBlocks(content, 'light');
    expect(content.textContent).toBe(
      'Mermaid render error:\nno diagram type\n\nSource:\nnonsense\n',
    );
  });

  it('draws one block after another with ids unique for the page life', async () => {
    const { renderMermaidBlocks } = await freshPage();
    await renderMermaidBlocks(contentOf(block(FLOW) + block(FLOW)), 'light');
    document.body.innerHTML = '';
    await renderMermaidBlocks(contentOf(block(FLOW)), 'light');
    expect(library.ids.map((id) => /^mermaid-\d+-(\d+)$/.exec(id)?.[1])).toEqual(['1', '2', '3']);
    expect(library.mostAtOnce).toBe(1);
  });

  it('skips a block removed while it was being drawn, silently', async () => {
    const { renderMermaidBlocks } = await freshPage();
    let finish: () => void = () => {};
    library.answer = (id, text) =>
      new Promise((resolve, reject) => {
        finish = () =>
          text.includes('syntax error')
            ? reject(new Error('bad'))
            : resolve({ svg: `<svg id="${id}"/>` });
      });
    for (const source of [FLOW, 'graph\nsyntax error\n']) {
      const content = contentOf(`<div class="keep">${block(source)}</div>`);
      const pass = renderMermaidBlocks(content, 'light');
      await vi.waitFor(() => expect(library.running).toBe(1));
      content.querySelector('pre')?.remove();
      finish();
      await pass;
      expect(content.innerHTML).toBe('<div class="keep"></div>');
    }
  });
});

describe('loading the library', () => {
  it('initialises with the dark theme when the first diagram is drawn dark, once', async () => {
    const { renderMermaidBlocks } = await freshPage();
    await renderMermaidBlocks(contentOf(block(FLOW)), 'dark');
    await renderMermaidBlocks(contentOf(block(FLOW)), 'dark');
    expect(library.initialize).toEqual([options('dark')]);
  });

  it('fails every later pass at once after a failed load, leaving the blocks as code', async () => {
    const { renderMermaidBlocks } = await freshPage();
    library.brokenInitialize = true;
    const content = contentOf(block(FLOW));
    const failure = await renderMermaidBlocks(content, 'light').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    await expect(renderMermaidBlocks(contentOf(block(FLOW)), 'dark')).rejects.toBe(failure);
    expect(library.initialize).toHaveLength(1);
    expect(content.querySelector('pre > code:not([data-mermaid-claimed])')?.textContent).toBe(FLOW);
  });
});

describe('drawing again for another theme', () => {
  it('turns drawings back into source blocks at once and initialises the library again', async () => {
    const { renderMermaidBlocks, rerenderMermaid } = await freshPage();
    const content = contentOf(block(FLOW) + block('graph\nsyntax error\n'));
    await renderMermaidBlocks(content, 'light');
    const errorText = content.querySelector('.mermaid-error')?.textContent;

    let release: () => void = () => {};
    library.answer = (id) =>
      new Promise((resolve) => (release = () => resolve({ svg: `<svg id="${id}"/>` })));
    const pass = rerenderMermaid(content, 'dark');
    expect(content.querySelector('pre > code.language-mermaid')?.textContent).toBe(FLOW);
    await vi.waitFor(() => expect(library.running).toBe(1));
    release();
    await pass;
    expect(content.querySelector('.mermaid-diagram')?.getAttribute('data-mermaid-source')).toBe(
      FLOW,
    );
    expect(content.querySelector('.mermaid-error')?.textContent).toBe(errorText);
    expect(library.initialize).toEqual([options('default'), options('dark')]);
  });

  it('draws every block when a theme change cancels a pass in the middle of a drawing', async () => {
    const { rerenderMermaid } = await freshPage();
    const held: (() => void)[] = [];
    library.answer = (id) =>
      new Promise((resolve) => held.push(() => resolve({ svg: `<svg id="${id}"/>` })));
    const content = contentOf(block(FLOW) + block(FLOW) + block(FLOW));
    let firstCancelled = false;
    const first = rerenderMermaid(content, 'light', () => firstCancelled);
    await vi.waitFor(() => expect(held).toHaveLength(1));
    firstCancelled = true;
    library.answer = async (id) => ({ svg: `<svg id="${id}"/>` });
    await rerenderMermaid(content, 'dark');
    held[0]();
    await first;
    expect(content.querySelectorAll('.mermaid-diagram')).toHaveLength(3);
    expect(content.querySelector('[data-mermaid-claimed]')).toBeNull();
  });

  it('ends at once when cancelled before it starts, and gives back what it has not drawn', async () => {
    const { rerenderMermaid, renderMermaidBlocks } = await freshPage();
    const content = contentOf(block(FLOW) + block(FLOW));
    await renderMermaidBlocks(content, 'light');
    await rerenderMermaid(content, 'dark', () => true);
    expect(content.querySelectorAll('.mermaid-diagram')).toHaveLength(2);

    let cancelled = false;
    library.answer = async (id) => {
      cancelled = true;
      return { svg: `<svg id="${id}"/>` };
    };
    await rerenderMermaid(content, 'dark', () => cancelled);
    expect(
      content.querySelectorAll('pre > code.language-mermaid:not([data-mermaid-claimed])'),
    ).toHaveLength(2);
  });
});

describe('what a drawing may hold', () => {
  it('keeps no script and only links the document would follow', async () => {
    const { renderMermaidBlocks } = await freshPage();
    library.answer = async () => ({
      svg:
        '<svg onload="x()"><script>x()</script><a xlink:href="javascript:x()" target="_top"><text>j</text></a>' +
        '<a xlink:href="https://example.com/"><text onclick="x()">w</text></a><a href="other.md"><text>o</text></a>' +
        '<foreignObject><div><img src="x" onerror="x()"><iframe src="https://example.com/"></iframe></div></foreignObject></svg>',
    });
    const content = contentOf(block(FLOW));
    await renderMermaidBlocks(content, 'light');
    const drawing = content.querySelector('.mermaid-diagram')!;
    expect(drawing.querySelector('script, iframe')).toBeNull();
    const handlers = [...drawing.querySelectorAll('*')].flatMap((element) =>
      element.getAttributeNames().filter((name) => name.startsWith('on')),
    );
    expect(handlers).toEqual([]);
    expect(
      [...drawing.querySelectorAll('a')].map(
        (a) => a.getAttributeNames().join(' ') + '=' + a.getAttribute('href'),
      ),
    ).toEqual(['=null', 'href=https://example.com/', 'href=other.md']);
  });
});
