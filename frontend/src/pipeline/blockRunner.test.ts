import { afterEach, describe, expect, it } from 'vitest';
import { processBlock, type BlockJob } from './blockProcessor';
import { PoolRunner } from './blockRunner';
import type { HelperReply, HelperRequest, PipelineWorker } from './pipelineProtocol';
import { serveBlocks } from './pipelineService';

const job = (text: string, serial: number): BlockJob => ({
  text,
  definitions: [],
  footnotes: [],
  first: serial === 1,
  last: false,
  reparse: false,
  serial,
});

const channels: MessageChannel[] = [];
afterEach(() => {
  for (const channel of channels.splice(0)) {
    channel.port1.close();
    channel.port2.close();
  }
});

/** A helper served in this thread; `served` lists the texts of the blocks it processed. */
function helper() {
  const channel = new MessageChannel();
  channels.push(channel);
  const served: string[] = [];
  const port = channel.port2;
  serveBlocks({
    postMessage: (message) => port.postMessage(message),
    get onmessage() {
      return port.onmessage;
    },
    set onmessage(handler) {
      port.onmessage =
        handler &&
        ((event) => {
          served.push(event.data.job?.text);
          handler.call(port, event);
        });
    },
  });
  return { port: worker(channel.port1), served };
}

/** One end of a channel as the coordinator sees a helper worker. */
function worker(port: MessagePort): PipelineWorker {
  return Object.assign(port, { onerror: null, terminate: () => port.close() });
}

describe('the pool runner', () => {
  it('leaves the blocks to its helper while the helper has room for them', async () => {
    const runner = new PoolRunner();
    const { port, served } = helper();
    runner.addHelper(port);
    await runner.process(job('first\n', 1), 0);
    const texts = Array.from({ length: 6 }, (_, index) => `block ${index}\n`);
    const outcomes = await Promise.all(
      texts.map((text, index) => runner.process(job(text, index + 2), index)),
    );
    expect(outcomes).toEqual(texts.map((text, index) => processBlock(job(text, index + 2))));
    // The helper had each next block before it answered; this thread took a few meanwhile.
    expect(served[0]).toBe('first\n');
    expect(served.length).toBeGreaterThanOrEqual(1 + texts.length / 2);
  });

  it('lets its helpers go only when none is busy, then processes blocks itself', async () => {
    const runner = new PoolRunner();
    const { port, served } = helper();
    runner.addHelper(port);
    await runner.process(job('first\n', 1), 0);
    const busy = runner.process(job('busy\n', 2), 0);
    expect(runner.releaseHelpers()).toBe(false);
    await busy;
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(runner.releaseHelpers()).toBe(true);
    expect(runner.releaseHelpers()).toBe(false);
    expect(await runner.process(job('after\n', 3), 0)).toEqual(processBlock(job('after\n', 3)));
    expect(served).toEqual(['first\n', 'busy\n']);
  });

  // A helper that answers only when told to; `requests` are the blocks it was sent.
  function heldHelper() {
    const channel = new MessageChannel();
    channels.push(channel);
    const requests: HelperRequest[] = [];
    channel.port2.onmessage = (event) => requests.push(event.data as HelperRequest);
    const answer = (request: HelperRequest) => {
      if (request.type !== 'process') throw new Error('a block was expected');
      channel.port2.postMessage({
        type: 'processed',
        task: request.task,
        outcome: processBlock(request.job),
      } satisfies HelperReply);
    };
    return { port: worker(channel.port1), requests, answer };
  }

  const until = async (done: () => boolean) => {
    while (!done()) await new Promise((resolve) => setTimeout(resolve, 1));
  };

  it('processes awaited blocks itself while its helper has room, and leaves it the rest', async () => {
    const runner = new PoolRunner();
    const { port, requests, answer } = heldHelper();
    runner.addHelper(port);
    const first = runner.process(job('first\n', 1), 0);
    await until(() => requests.length === 1);
    answer(requests[0]);
    await first;
    const awaited = [
      runner.process(job('one\n', 2), 0, undefined, true),
      runner.process(job('two\n', 3), 1, undefined, true),
    ];
    const rest = runner.process(job('rest\n', 4), 2);
    expect(await Promise.all(awaited)).toEqual([
      processBlock(job('one\n', 2)),
      processBlock(job('two\n', 3)),
    ]);
    await until(() => requests.length === 2);
    answer(requests[1]);
    expect(await rest).toEqual(processBlock(job('rest\n', 4)));
    expect(requests.map((request) => (request.type === 'process' ? request.job.text : ''))).toEqual(
      ['first\n', 'rest\n'],
    );
  });

  it.each([
    ['still loading (it has answered nothing)', false],
    ['working (it has answered before)', true],
  ])(
    'sends a helper %s two blocks at once and processes the next itself',
    async (_, answeredBefore) => {
      const runner = new PoolRunner();
      const { port, requests, answer } = heldHelper();
      runner.addHelper(port);
      if (answeredBefore) {
        const first = runner.process(job('first\n', 1), 0);
        await until(() => requests.length === 1);
        answer(requests[0]);
        await first;
      }
      const sent = requests.length;
      void runner.process(job('held\n', 2), 0);
      void runner.process(job('also held\n', 3), 1);
      const own = runner.process(job('own\n', 4), 2);
      expect(await own).toEqual(processBlock(job('own\n', 4)));
      await until(() => requests.length === sent + 2);
      expect(
        requests.slice(sent).map((request) => (request.type === 'process' ? request.job.text : '')),
      ).toEqual(['held\n', 'also held\n']);
    },
  );
});
