// Spreads the blocks of the coordinating worker's renders over the helper workers, and over the
// coordinator itself when all helpers are busy: one block per worker at a time, in the order
// asked for (the first screen's blocks first). Blocks of a render given up are not started.
import type { BlockDefinitions, BlockJob, BlockOutcome } from './blockProcessor';
import { blockDefinitions, processBlock } from './blockProcessor';
import { Superseded, type BlockRunner, type RenderSignal } from './documentRenderer';
import { laterTask } from './laterTask';
import type { HelperReply, HelperRequest, MessageEndpoint } from './pipelineProtocol';

type Work = { type: 'process'; job: BlockJob } | { type: 'read'; text: string };

interface Task {
  work: Work;
  signal?: RenderSignal;
  resolve(result: unknown): void;
  reject(error: unknown): void;
}

interface Slot {
  run(work: Work): Promise<unknown>;
}

const ownSlot: Slot = {
  run: (work) =>
    laterTask(() =>
      work.type === 'process' ? processBlock(work.job) : blockDefinitions(work.text),
    ),
};

class HelperSlot implements Slot {
  private next = 0;
  private readonly waiting = new Map<number, Pick<Task, 'resolve' | 'reject'>>();

  constructor(private readonly port: MessageEndpoint) {
    port.onmessage = (event) => {
      const reply = event.data as HelperReply;
      const task = this.waiting.get(reply.task);
      if (task === undefined) return;
      this.waiting.delete(reply.task);
      if (reply.type === 'failed') task.reject(new Error(reply.message));
      else task.resolve(reply.type === 'processed' ? reply.outcome : reply.definitions);
    };
  }

  run(work: Work): Promise<unknown> {
    const task = ++this.next;
    return new Promise((resolve, reject) => {
      this.waiting.set(task, { resolve, reject });
      const request: HelperRequest =
        work.type === 'process'
          ? { type: 'process', task, job: work.job }
          : { type: 'read', task, text: work.text };
      this.port.postMessage(request);
    });
  }
}

export class PoolRunner implements BlockRunner {
  private queue: Task[] = [];
  private head = 0;
  // Taken from the end: helpers come after the coordinator's own slot, so it is used last.
  private readonly idle: Slot[] = [ownSlot];

  addHelper(port: MessageEndpoint): void {
    this.idle.push(new HelperSlot(port));
    this.pump();
  }

  process(job: BlockJob, signal?: RenderSignal): Promise<BlockOutcome> {
    return this.enqueue({ type: 'process', job }, signal) as Promise<BlockOutcome>;
  }

  readDefinitions(text: string, signal?: RenderSignal): Promise<BlockDefinitions> {
    return this.enqueue({ type: 'read', text }, signal) as Promise<BlockDefinitions>;
  }

  private enqueue(work: Work, signal: RenderSignal | undefined): Promise<unknown> {
    return new Promise((resolve, reject) => {
      this.queue.push({ work, signal, resolve, reject });
      this.pump();
    });
  }

  private pump(): void {
    while (this.idle.length > 0 && this.head < this.queue.length) {
      const task = this.queue[this.head++];
      if (task.signal?.aborted) {
        task.reject(new Superseded());
        continue;
      }
      const slot = this.idle.pop()!;
      slot
        .run(task.work)
        .then(task.resolve, task.reject)
        .finally(() => {
          this.idle.push(slot);
          this.pump();
        });
    }
    if (this.head === this.queue.length) {
      this.queue = [];
      this.head = 0;
    }
  }
}
