// Where blocks are processed: in this thread, and over helper workers when it is given some
// (the coordinating worker's helpers). The most urgent first: the lower its priority number
// (its place in the document), the sooner. Blocks of a render given up are not started.
// Each helper is sent its next block before it answers the one it has, so that it does not
// wait for this thread between two blocks; this thread then takes a block of its own now and
// then, one a task, as long as every helper has both of its blocks.
import type { BlockDefinitions, BlockJob, BlockOutcome } from './blockProcessor';
import { blockDefinitions, processBlock } from './blockProcessor';
import { laterTask } from './laterTask';
import type { HelperReply, HelperRequest, PipelineWorker } from './pipelineProtocol';

export interface RenderSignal {
  readonly aborted: boolean;
}

/** A render given up because a later one began. */
export class Superseded extends Error {
  constructor() {
    super('superseded by a later render');
    this.name = 'Superseded';
  }
}

export interface BlockRunner {
  /** `awaited`: someone waits for this block alone (a first screen's), so answer it at once. */
  process(
    job: BlockJob,
    priority: number,
    signal?: RenderSignal,
    awaited?: boolean,
  ): Promise<BlockOutcome>;
  readDefinitions(text: string, priority: number, signal?: RenderSignal): Promise<BlockDefinitions>;
}

type Work = { type: 'process'; job: BlockJob } | { type: 'read'; text: string };

interface Task {
  work: Work;
  priority: number;
  order: number;
  signal?: RenderSignal;
  awaited: boolean;
  resolve(result: unknown): void;
  reject(error: unknown): void;
}

/**
 * How long this thread goes on with its own tasks before it lets messages in: a newer render,
 * a helper's answer, a finished first screen to send.
 */
const OWN_SLICE_MS = 24;

const before = (a: Task, b: Task) =>
  a.priority < b.priority || (a.priority === b.priority && a.order < b.order);

/** The waiting tasks, the most urgent on top (a binary heap). */
class Waiting {
  private readonly heap: Task[] = [];

  get size(): number {
    return this.heap.length;
  }

  push(task: Task): void {
    const heap = this.heap;
    heap.push(task);
    for (let at = heap.length - 1; at > 0;) {
      const parent = (at - 1) >> 1;
      if (!before(heap[at], heap[parent])) break;
      [heap[at], heap[parent]] = [heap[parent], heap[at]];
      at = parent;
    }
  }

  /** The most urgent task, left waiting. */
  peek(): Task | undefined {
    return this.heap[0];
  }

  pop(): Task {
    const heap = this.heap;
    const top = heap[0];
    const last = heap.pop()!;
    if (heap.length > 0) {
      heap[0] = last;
      for (let at = 0; ;) {
        const left = 2 * at + 1;
        const right = left + 1;
        let best = at;
        if (left < heap.length && before(heap[left], heap[best])) best = left;
        if (right < heap.length && before(heap[right], heap[best])) best = right;
        if (best === at) break;
        [heap[at], heap[best]] = [heap[best], heap[at]];
        at = best;
      }
    }
    return top;
  }
}

interface Readiness {
  /** A helper has answered: the helpers have loaded. */
  helperAnswered: boolean;
}

function runHere(work: Work): unknown {
  return work.type === 'process' ? processBlock(work.job) : blockDefinitions(work.text);
}

/**
 * Blocks a helper holds at once: the one it processes and the next, sent ahead so that it goes
 * on without waiting for this thread's answer.
 */
export const HELPER_DEPTH = 2;

class HelperSlot {
  private next = 0;
  private readonly waiting = new Map<number, Pick<Task, 'resolve' | 'reject'>>();

  constructor(
    private readonly worker: PipelineWorker,
    readiness: Readiness,
    onFailure: (slot: HelperSlot) => void,
  ) {
    worker.onmessage = (event) => {
      readiness.helperAnswered = true;
      const reply = event.data as HelperReply;
      const task = this.waiting.get(reply.task);
      if (task === undefined) return;
      this.waiting.delete(reply.task);
      if (reply.type === 'failed') task.reject(new Error(reply.message));
      else task.resolve(reply.type === 'processed' ? reply.outcome : reply.definitions);
    };
    // A helper that cannot load or dies answers nothing more: what it had fails (the render
    // then runs on the coordinator) and it takes no more work.
    worker.onerror = (event) => {
      event.preventDefault?.();
      for (const task of this.waiting.values()) task.reject(new Error('a pipeline helper failed'));
      this.waiting.clear();
      onFailure(this);
    };
  }

  /** Blocks sent and not answered yet. */
  get held(): number {
    return this.waiting.size;
  }

  close(): void {
    this.worker.onmessage = null;
    this.worker.onerror = null;
    this.worker.terminate();
  }

  run(work: Work): Promise<unknown> {
    const task = ++this.next;
    return new Promise((resolve, reject) => {
      this.waiting.set(task, { resolve, reject });
      const request: HelperRequest =
        work.type === 'process'
          ? { type: 'process', task, job: work.job }
          : { type: 'read', task, text: work.text };
      this.worker.postMessage(request);
    });
  }
}

export class PoolRunner implements BlockRunner {
  private readonly waiting = new Waiting();
  private order = 0;
  private readonly slots: HelperSlot[] = [];
  private ownSlotIdle = true;
  private readonly readiness: Readiness = { helperAnswered: false };

  addHelper(worker: PipelineWorker): void {
    this.slots.push(new HelperSlot(worker, this.readiness, (slot) => this.drop(slot)));
    this.pump();
  }

  private drop(slot: HelperSlot): void {
    const at = this.slots.indexOf(slot);
    if (at >= 0) this.slots.splice(at, 1);
    slot.close();
    if (this.slots.length === 0) this.readiness.helperAnswered = false;
    this.pump();
  }

  /**
   * Lets every helper go, when none is busy and nothing waits; this thread does the work again
   * from then on. False, and nothing changes, otherwise.
   */
  releaseHelpers(): boolean {
    const busy = this.slots.some((slot) => slot.held > 0);
    if (this.slots.length === 0 || busy || this.waiting.size > 0) return false;
    for (const slot of this.slots.splice(0)) slot.close();
    this.readiness.helperAnswered = false;
    return true;
  }

  process(
    job: BlockJob,
    priority: number,
    signal?: RenderSignal,
    awaited = false,
  ): Promise<BlockOutcome> {
    return this.enqueue(
      { type: 'process', job },
      priority,
      signal,
      awaited,
    ) as Promise<BlockOutcome>;
  }

  readDefinitions(
    text: string,
    priority: number,
    signal?: RenderSignal,
  ): Promise<BlockDefinitions> {
    return this.enqueue(
      { type: 'read', text },
      priority,
      signal,
      false,
    ) as Promise<BlockDefinitions>;
  }

  private enqueue(
    work: Work,
    priority: number,
    signal: RenderSignal | undefined,
    awaited: boolean,
  ): Promise<unknown> {
    return new Promise((resolve, reject) => {
      this.waiting.push({ work, priority, order: this.order++, signal, awaited, resolve, reject });
      this.pump();
    });
  }

  /** The most urgent task still wanted. */
  private next(): Task | undefined {
    while (this.waiting.size > 0) {
      const task = this.waiting.pop();
      if (!task.signal?.aborted) return task;
      task.reject(new Superseded());
    }
    return undefined;
  }

  /** The helper with the fewest blocks, when it has room for one more. */
  private freeSlot(): HelperSlot | undefined {
    let best: HelperSlot | undefined;
    for (const slot of this.slots) {
      if (slot.held < HELPER_DEPTH && (best === undefined || slot.held < best.held)) best = slot;
    }
    return best;
  }

  /** Whether the most urgent task waiting is awaited: this thread takes it at once. */
  private awaitedNext(): boolean {
    return this.waiting.peek()?.awaited === true;
  }

  private pump(): void {
    for (let slot = this.freeSlot(); slot !== undefined && this.waiting.size > 0;) {
      if (this.awaitedNext()) break;
      const task = this.next();
      if (task === undefined) break;
      slot
        .run(task.work)
        .then(task.resolve, task.reject)
        .finally(() => this.pump());
      slot = this.freeSlot();
    }
    // This thread takes tasks only when every helper is full, and picks each when its turn
    // comes, so that a task asked for meanwhile (a first screen's block) can still go first.
    // Before any helper has answered (they are still loading, or there are none) it takes a
    // slice of them to a task (the timer between two tasks costs a few milliseconds), after
    // that one: a longer stretch would keep the helpers' answers, and so their next blocks,
    // waiting. Awaited blocks are its own, taken as soon as the tasks asked for with them are
    // in (a helper would answer a round trip later), one after the other; the last ends the
    // slice, so that what waits for them goes out first.
    if (this.ownSlotIdle && this.waiting.size > 0) {
      this.ownSlotIdle = false;
      const slice = () => {
        const started = performance.now();
        for (;;) {
          const awaited = this.awaitedNext();
          if (!awaited && this.readiness.helperAnswered && this.freeSlot() !== undefined) return;
          const task = this.next();
          if (task === undefined) return;
          try {
            task.resolve(runHere(task.work));
          } catch (error) {
            task.reject(error);
          }
          if (task.awaited) {
            if (this.awaitedNext()) continue;
            return;
          }
          if (this.readiness.helperAnswered) return;
          if (performance.now() - started >= OWN_SLICE_MS || this.waiting.size === 0) return;
        }
      };
      void (this.awaitedNext() ? Promise.resolve().then(slice) : laterTask(slice)).finally(() => {
        this.ownSlotIdle = true;
        this.pump();
      });
    }
  }
}
