import { afterEach, describe, expect, it } from 'vitest';
import { renderMarkdown, type RenderedDocument } from './renderMarkdown';
import {
  changedParts,
  textEdit,
  withChanges,
  withEdit,
  type PipelineReply,
  type PipelineRequest,
  type RenderedParts,
} from './pipelineProtocol';
import { stressDocuments } from './markdownCorpus';
import { HELPERS_FROM, servePipelineWorker } from './pipelineService';
import {
  createPipelinePool,
  MAX_PIPELINE_WORKERS,
  pipelinePoolSize,
  type PipelinePool,
  type PipelineWorker,
} from './workerPool';

/** Workers made so far and ended so far, whichever made them. */
interface Counts {
  started: number;
  ended: number;
}

// A worker of this thread: the pipeline served on one end of a channel, which structured-clones
// every message as a worker's would. A coordinator's helpers are such workers too.
function inThreadWorker(
  counts: Counts,
  startHelper: () => PipelineWorker = () => inThreadWorker(counts),
  warmUp?: () => void,
): PipelineWorker {
  counts.started += 1;
  const channel = new MessageChannel();
  const helpers: PipelineWorker[] = [];
  servePipelineWorker(
    channel.port2,
    () => {
      const helper = startHelper();
      helpers.push(helper);
      return helper;
    },
    warmUp,
  );
  return {
    postMessage: (message, transfer) => channel.port1.postMessage(message, transfer ?? []),
    get onmessage() {
      return channel.port1.onmessage;
    },
    set onmessage(handler) {
      channel.port1.onmessage = handler;
    },
    onerror: null,
    terminate() {
      counts.ended += 1;
      channel.port1.close();
      channel.port2.close();
      // As with workers, the ones it started end with it.
      for (const helper of helpers.splice(0)) helper.terminate();
    },
  };
}

/**
 * The worker, with each of its replies noted in `seen` before the pool takes it, and each
 * message to it in `asked`.
 */
function observed(
  worker: PipelineWorker,
  seen: PipelineReply[],
  asked: PipelineRequest[] = [],
): PipelineWorker {
  return {
    postMessage: (message, transfer) => {
      asked.push(message as PipelineRequest);
      worker.postMessage(message, transfer);
    },
    get onmessage() {
      return worker.onmessage;
    },
    set onmessage(handler) {
      worker.onmessage =
        handler &&
        ((event) => {
          seen.push(event.data as PipelineReply);
          handler(event);
        });
    },
    onerror: null,
    terminate: () => worker.terminate(),
  };
}

async function wholeText(text: string): Promise<RenderedDocument> {
  return renderMarkdown(text);
}

/** What the page receives, as the HTML it stands for. */
function joined(result: RenderedParts | null): RenderedDocument | null {
  return result === null ? null : { html: result.parts.join(''), headings: result.headings };
}

const pools: PipelinePool[] = [];
/** A pool of in-thread workers, with the counts of the workers it has started and ended. */
function pool(size: number, helpersIdleMs?: number) {
  const counts: Counts = { started: 0, ended: 0 };
  const created = createPipelinePool({
    size,
    helpersIdleMs,
    createWorker: () => inThreadWorker(counts),
  });
  pools.push(created);
  return Object.assign(created, { counts });
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

afterEach(() => {
  for (const created of pools.splice(0)) created.dispose();
});

const documents = stressDocuments(7).filter(({ name }) =>
  ['references', 'footnotes with markup', 'headings'].includes(name),
);
/**
 * The text again and again, each time with a line of its own (blocks of the same text are
 * processed once), long enough for the coordinator to ask for its helpers.
 */
const large = (text: string) =>
  Array.from(
    { length: Math.ceil(HELPERS_FROM / text.length) },
    (_, copy) => `${text}\n\nCopy ${copy}.\n\n`,
  ).join('');

describe('the pipeline pool', { timeout: 60_000 }, () => {
  it.each(documents.map(({ name, text }) => [name, text]))(
    '%s: the same as the whole text, from the coordinator and its helpers',
    async (_, text) => {
      const workers = pool(3);
      const expected = await wholeText(large(text));
      expect(joined(await workers.render(large(text), { documentKey: 'doc' }))).toEqual(expected);
      expect(workers.counts.started).toBe(3);
      // Again from the coordinator's cache.
      expect(joined(await workers.render(large(text), { documentKey: 'doc' }))).toEqual(expected);
    },
  );

  it.each([
    ['a small document', documents[0].text, 1],
    ['a large document', large(documents[0].text), 3],
  ])('starts the helpers only when the coordinator asks for them: %s', async (_, text, count) => {
    const workers = pool(3);
    const result = await workers.render(text, { documentKey: 'doc' });
    expect(joined(result)).toEqual(await wholeText(text));
    expect(workers.counts.started).toBe(count);
  });

  it('lets its helpers go once idle, and starts them again for the next large document', async () => {
    const workers = pool(3, 20);
    const [first, second] = documents.map(({ text }) => large(text));
    await workers.render(first, { documentKey: 'one' });
    expect([workers.counts.started, workers.counts.ended]).toEqual([3, 0]);
    await pause(200);
    expect(workers.counts.ended).toBe(2);
    expect(joined(await workers.render(second, { documentKey: 'two' }))).toEqual(
      await wholeText(second),
    );
    expect(workers.counts.started).toBe(5);
  });

  it('starts no helpers for a large document that has only a block or two to redo', async () => {
    const workers = pool(3, 20);
    const text = large(documents[0].text);
    await workers.render(text, { documentKey: 'doc' });
    await pause(200);
    const edited = `${text}\nOne more line.\n`;
    expect(joined(await workers.render(edited, { documentKey: 'doc' }))).toEqual(
      await wholeText(edited),
    );
    expect([workers.counts.started, workers.counts.ended]).toEqual([3, 2]);
  });

  it('renders on the coordinator alone when its helpers fail', async () => {
    // Helpers that cannot load: each fails as soon as it is given work.
    const failing = (): PipelineWorker => {
      const helper: PipelineWorker = {
        onmessage: null,
        onerror: null,
        terminate() {},
        postMessage(message) {
          if ((message as { type: string }).type === 'serve') return;
          queueMicrotask(() => helper.onerror?.(new Event('error') as ErrorEvent));
        },
      };
      return helper;
    };
    const workers = createPipelinePool({
      size: 3,
      createWorker: () => inThreadWorker({ started: 0, ended: 0 }, failing),
    });
    pools.push(workers);
    const text = large(documents[0].text);
    expect(joined(await workers.render(text, { documentKey: 'doc' }))).toEqual(
      await wholeText(text),
    );
    const other = large(documents[1].text);
    expect(joined(await workers.render(other, { documentKey: 'other' }))).toEqual(
      await wholeText(other),
    );
  });

  it('keeps its helpers while a render runs', async () => {
    const workers = pool(3, 0);
    const text = large(documents[1].text);
    const running = workers.render(text, { documentKey: 'doc' });
    await pause(50);
    expect(workers.counts.ended).toBe(0);
    expect(joined(await running)).toEqual(await wholeText(text));
  });

  it('sends a document again as the parts and headings that changed, and gives the page them all', async () => {
    const seen: PipelineReply[] = [];
    const asked: PipelineRequest[] = [];
    const workers = createPipelinePool({
      size: 1,
      createWorker: () => observed(inThreadWorker({ started: 0, ended: 0 }), seen, asked),
    });
    pools.push(workers);
    const text = Array.from({ length: 300 }, (_, n) =>
      n % 50 === 0 ? `## Part ${n / 50}` : `Paragraph ${n} with *emphasis*.`,
    ).join('\n\n');
    const edited = text.replace('Paragraph 151 ', 'Paragraph 151, changed, ');
    const retitled = edited.replace('## Part 3', '## Part three');
    const other = documents[0].text;
    const renders: [string, string][] = [
      ['doc', text],
      ['other', other],
      ['doc', edited],
      ['other', other],
      ['doc', retitled],
    ];
    const results: Record<string, RenderedParts[]> = { doc: [], other: [] };
    for (const [documentKey, source] of renders) {
      const result = await workers.render(source, { documentKey });
      expect(joined(result)).toEqual(await wholeText(source));
      results[documentKey].push(result!);
    }
    // Headings that stayed as they were are the page's own list again, not a copy.
    expect(results.doc[1].headings).toBe(results.doc[0].headings);
    expect(results.other[1].headings).toBe(results.other[0].headings);
    expect(results.doc[2].headings).not.toBe(results.doc[1].headings);
    workers.forget('doc');
    expect(joined(await workers.render(edited, { documentKey: 'doc' }))).toEqual(
      await wholeText(edited),
    );
    const crossed = seen
      .filter((reply) => reply.type === 'rendered')
      .map((reply) =>
        'changed' in reply
          ? `${reply.changed.parts.length}${reply.headings === undefined ? '' : ' and headings'}`
          : 'whole',
      );
    // The edit is one block's part; a document sent again unchanged crosses as nothing; a new
    // title brings its block and the headings; after forget, whole again.
    expect(crossed).toEqual(['whole', 'whole', '1', '0', '1 and headings', 'whole']);
    // The texts cross the other way alike: whole the first time, then as what changed.
    const sent = asked.flatMap((request) =>
      request.type !== 'render' ? [] : ['text' in request ? 'whole' : request.edit.inserted],
    );
    expect(sent).toEqual(['whole', 'whole', ', changed,', '', 'three', 'whole']);
  });

  it('shows the first screen before the whole document, which then crosses as the rest', async () => {
    const text = documents[0].text.repeat(3);
    const replies: PipelineReply[] = [];
    const workers = createPipelinePool({
      size: 2,
      createWorker: () => observed(inThreadWorker({ started: 0, ended: 0 }), replies),
    });
    pools.push(workers);
    const seen: string[][] = [];
    const result = await workers.render(text, {
      documentKey: 'doc',
      onLeadingPart: (part) => seen.push(part.parts),
    });
    expect(seen).toHaveLength(1);
    expect(joined(result)).toEqual(await wholeText(text));
    const html = result!.parts.join('');
    expect(html.startsWith(seen[0].join(''))).toBe(true);
    expect(seen[0].join('').length).toBeLessThan(html.length);
    // The whole result brings only what the leading part lacked.
    const rendered = replies.find((reply) => reply.type === 'rendered')!;
    expect('changed' in rendered && rendered.changed.leading).toBe(seen[0].length);
    expect('changed' in rendered && rendered.changed.parts).toEqual(
      result!.parts.slice(seen[0].length),
    );
  });

  it.each([
    ['kept, builds the whole on the leading part', false, ['<p>a</p>', '\n<p>b</p>']],
    ['let go after its first screen (its tab closed), is moot', true, null],
  ])(
    'a document whose rest crosses as changes to its leading part: %s',
    async (_, forget, parts) => {
      // A coordinator that answers as scripted: the leading part whole, then the rest as
      // changes to it, sent before it could hear of a forget.
      let page: ((event: MessageEvent) => void) | null = null;
      const scripted: PipelineWorker = {
        postMessage: (message) => {
          const request = message as PipelineRequest;
          if (request.type !== 'render') return;
          const send = (reply: PipelineReply) => page?.({ data: reply } as MessageEvent);
          send({ type: 'leadingPart', id: request.id, parts: ['<p>a</p>'], headings: [] });
          queueMicrotask(() =>
            send({
              type: 'rendered',
              id: request.id,
              changed: { leading: 1, trailing: 0, parts: ['\n<p>b</p>'] },
            }),
          );
        },
        get onmessage() {
          return page;
        },
        set onmessage(handler) {
          page = handler;
        },
        onerror: null,
        terminate: () => {},
      };
      const workers = createPipelinePool({ size: 1, createWorker: () => scripted });
      pools.push(workers);
      const result = await workers.render('a\n\nb', {
        documentKey: 'doc',
        onLeadingPart: () => {
          if (forget) workers.forget('doc');
        },
      });
      expect(result === null ? null : result.parts).toEqual(parts);
    },
  );

  it('drops a render that a later one makes moot', async () => {
    const workers = pool(2);
    const [earlier, later] = await Promise.all([
      workers.render(documents[0].text.repeat(4)),
      workers.render(documents[2].text),
    ]);
    expect(earlier).toBeNull();
    expect(joined(later)).toEqual(await wholeText(documents[2].text));
  });

  it('settles renders still running with null when disposed', async () => {
    const workers = pool(1);
    const running = workers.render(documents[0].text);
    workers.dispose();
    expect(await running).toBeNull();
  });

  it('rejects the renders when a worker fails', async () => {
    let failing: PipelineWorker | undefined;
    const workers = createPipelinePool({
      size: 1,
      createWorker: () => (failing = inThreadWorker({ started: 0, ended: 0 })),
    });
    pools.push(workers);
    const running = workers.render(documents[0].text);
    failing!.onerror!(new Event('error') as ErrorEvent);
    await expect(running).rejects.toThrow('the Markdown pipeline worker failed');
  });

  it('rejects with the failure as the worker had it, message apart from stack', async () => {
    const coordinator: PipelineWorker = {
      onmessage: null,
      onerror: null,
      terminate() {},
      postMessage(message) {
        const { type, id } = message as { type: string; id: number };
        if (type !== 'render') return;
        const failure = { name: 'RangeError', message: 'Maximum call stack size exceeded' };
        const reply = { type: 'failed', id, ...failure, stack: 'RangeError: at parse' };
        queueMicrotask(() => coordinator.onmessage?.({ data: reply } as MessageEvent));
      },
    };
    const workers = createPipelinePool({ size: 1, createWorker: () => coordinator });
    const error = await workers.render('>'.repeat(10)).catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(Error);
    expect(error).toMatchObject({
      name: 'RangeError',
      message: 'Maximum call stack size exceeded',
    });
  });
});

describe('warming up', () => {
  /** A pool of three whose workers note here when they warm up. */
  function noting(warmed: string[]) {
    const counts: Counts = { started: 0, ended: 0 };
    const helper = () => inThreadWorker(counts, undefined, () => warmed.push('helper'));
    const created = createPipelinePool({
      size: 3,
      createWorker: () => inThreadWorker(counts, helper, () => warmed.push('coordinator')),
    });
    pools.push(created);
    return Object.assign(created, { counts });
  }

  it('warms the coordinator up while it waits for the first document, and no helper', async () => {
    const warmed: string[] = [];
    const workers = noting(warmed);
    await pause(50);
    expect(warmed).toEqual(['coordinator']);
    await workers.render(large(documents[0].text));
    expect(workers.counts.started).toBe(3);
    expect(warmed).toEqual(['coordinator']);
  });

  it('leaves the warm-up out when the first document is asked for at once', async () => {
    const warmed: string[] = [];
    await noting(warmed).render(documents[0].text);
    await pause(50);
    expect(warmed).toEqual([]);
  });
});

describe('pipelinePoolSize', () => {
  it.each([
    [undefined, 1],
    [1, 1],
    [2, 1],
    [4, 3],
    [8, MAX_PIPELINE_WORKERS],
    [64, MAX_PIPELINE_WORKERS],
  ])('%s cores give %i workers', (cores, workers) => {
    expect(pipelinePoolSize(cores)).toBe(workers);
  });
});

describe('textEdit', () => {
  const long = Array.from({ length: 3000 }, (_, n) => `line ${n}`).join('\n');
  const at = (text: string, index: number, put: string, take = 0) =>
    text.slice(0, index) + put + text.slice(index + take);
  it.each([
    ['the same', long, long, ''],
    ['a word changed in the middle', long, long.replace('line 1500', 'line fifteen'), 'fifteen'],
    ['a character put in first', long, `#${long}`, '#'],
    ['the end taken away', long, long.slice(0, -100), ''],
    ['a character before a comparison boundary', long, at(long, 4095, 'x', 1), 'x'],
    ['a character on a comparison boundary', long, at(long, 4096, 'x', 1), 'x'],
    [
      'a character after the last boundary from the end',
      long,
      at(long, long.length - 4097, 'x', 1),
      'x',
    ],
    ['a repeated character repeated once more', 'aaaa', 'aaaaa', 'a'],
    ['from nothing', '', 'text', 'text'],
    ['to nothing', 'text', '', ''],
    ['one of two characters of a pair changed', 'a\u{1F600}b', 'a\u{1F601}b', '\uDE01'],
  ])('%s', (_, before, after, inserted) => {
    const edit = textEdit(before, after);
    expect(edit.inserted).toBe(inserted);
    expect(withEdit(before, edit)).toBe(after);
  });
});

describe('changedParts', () => {
  it.each([
    ['the same', ['a', 'b', 'c'], ['a', 'b', 'c'], 0],
    ['one changed in the middle', ['a', 'b', 'c'], ['a', 'B', 'c'], 1],
    ['one put in first', ['a', 'b'], ['x', 'a', 'b'], 1],
    ['the last taken away', ['a', 'b', 'c'], ['a', 'b'], 0],
    ['a repeated part repeated once more', ['a', 'a'], ['a', 'a', 'a'], 1],
    ['every part new', ['a', 'b'], ['c', 'd', 'e'], 3],
    ['from nothing', [], ['a'], 1],
    ['to nothing', ['a', 'b'], [], 0],
  ])('%s', (_, before, after, crossing) => {
    const changed = changedParts(before, after);
    expect(changed.parts).toHaveLength(crossing);
    expect(withChanges(before, changed)).toEqual(after);
  });
});
