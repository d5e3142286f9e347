import { afterEach, describe, expect, it } from 'vitest';
import { processBlock, type BlockJob } from './blockProcessor';
import { PoolRunner } from './blockRunner';
import type { PipelineWorker } from './pipelineProtocol';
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
  it('leaves every block to its helper once the helper has answered', async () => {
    const runner = new PoolRunner();
    const { port, served } = helper();
    runner.addHelper(port);
    await runner.process(job('first\n', 1), 0);
    const texts = Array.from({ length: 6 }, (_, index) => `block ${index}\n`);
    const outcomes = await Promise.all(
      texts.map((text, index) => runner.process(job(text, index + 2), index)),
    );
    expect(outcomes).toEqual(texts.map((text, index) => processBlock(job(text, index + 2))));
    expect(served).toEqual(['first\n', ...texts]);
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

  it('processes blocks itself while no helper is free and none has answered', async () => {
    const runner = new PoolRunner();
    // A helper still loading: it takes a block but does not answer.
    const silent = new MessageChannel();
    channels.push(silent);
    runner.addHelper(worker(silent.port1));
    void runner.process(job('held\n', 1), 0);
    expect(await runner.process(job('second\n', 2), 1)).toEqual(processBlock(job('second\n', 2)));
  });
});
