// The page's side of the pipeline workers: it starts the coordinator (which starts its own
// helpers), turns render requests into promises, and puts the parts of a document rendered
// again together from the ones it has. It does no Markdown work itself.
import {
  withChanges,
  type PipelineReply,
  type PipelineRequest,
  type PipelineWorker,
  type RenderedParts,
} from './pipelineProtocol';

export type { PipelineWorker };

export interface RenderRequestOptions {
  /** Names the document for the workers' block cache (a tab id or a path). */
  documentKey?: string;
  /** Called with finished leading parts of the document, each longer, before the whole one. */
  onLeadingPart?: (part: RenderedParts) => void;
}

export interface PipelinePool {
  /**
   * Renders the text in the workers. Resolves with null when a later render made this one
   * moot before it was done; rejects when processing failed.
   */
  render(text: string, options?: RenderRequestOptions): Promise<RenderedParts | null>;
  /** Lets the workers drop what they keep for the document. */
  forget(documentKey: string): void;
  /** Stops the workers; renders still running resolve with null. */
  dispose(): void;
}

export interface PipelinePoolOptions {
  /** Number of workers, one of which coordinates; by default from the processor count. */
  size?: number;
  /** Makes the coordinator, which makes its helpers itself. */
  createWorker?: () => PipelineWorker;
  /** How long the helpers stay once nothing is asked of the pool; `HELPERS_IDLE_MS` if absent. */
  helpersIdleMs?: number;
}

/**
 * The helpers end once the pool has had nothing to do for this long: each holds an engine
 * heap with the whole pipeline compiled (about 70 MB in the window), and a reader reading needs
 * none. The next large document starts them again.
 */
export const HELPERS_IDLE_MS = 5000;

/**
 * At most this many workers. More gain nothing: in the window's engine, workers that each
 * process a document of their own get through about three times what one does once there are
 * four of them, and no more with six or eight; on the 1 MB benchmark document five and six
 * workers were no faster than four, and each holds its own engine heap with the whole
 * pipeline compiled.
 */
export const MAX_PIPELINE_WORKERS = 4;

/** One worker per core but one (left to the page), at least one, at most the cap. */
export function pipelinePoolSize(cores: number | undefined): number {
  return Math.max(1, Math.min(MAX_PIPELINE_WORKERS, (cores || 2) - 1));
}

function moduleWorker(): PipelineWorker {
  // Written out in full so that the bundler finds the worker and builds it as a chunk.
  return new Worker(new URL('./pipelineWorker.ts', import.meta.url), {
    type: 'module',
    name: 'markdown-pipeline',
  });
}

/** The worker's failure made again, so that the page shows its message as it stands. */
function failure(reply: { name: string; message: string; stack: string }): Error {
  const error = new Error(reply.message);
  error.name = reply.name;
  if (reply.stack !== '') error.stack = reply.stack;
  return error;
}

interface Waiting {
  documentKey: string;
  resolve(result: RenderedParts | null): void;
  reject(error: Error): void;
  onLeadingPart?: (part: RenderedParts) => void;
}

export function createPipelinePool(options: PipelinePoolOptions = {}): PipelinePool {
  const size = options.size ?? pipelinePoolSize(globalThis.navigator?.hardwareConcurrency);
  const createWorker = options.createWorker ?? moduleWorker;
  const helpersIdleMs = options.helpersIdleMs ?? HELPERS_IDLE_MS;
  const coordinator = createWorker();
  const post = (request: PipelineRequest) => coordinator.postMessage(request);
  post({ type: 'pool', helpers: size - 1, helpersIdleMs });

  const waiting = new Map<number, Waiting>();
  // Each document's latest result, which the coordinator's next one for it tells the changes
  // from.
  const held = new Map<string, RenderedParts>();
  let next = 0;
  coordinator.onmessage = (event) => {
    const reply = event.data as PipelineReply;
    const request = waiting.get(reply.id);
    if (request === undefined) return;
    if (reply.type === 'leadingPart') {
      request.onLeadingPart?.({ parts: reply.parts, headings: reply.headings });
      return;
    }
    waiting.delete(reply.id);
    if (reply.type === 'rendered') {
      const before = held.get(request.documentKey);
      let result: RenderedParts;
      if (!('changed' in reply)) result = { parts: reply.parts, headings: reply.headings };
      else if (before !== undefined) {
        result = {
          parts: withChanges(before.parts, reply.changed),
          headings: reply.headings ?? before.headings,
        };
      } else {
        request.reject(new Error('the Markdown pipeline sent changes to a result it never sent'));
        return;
      }
      held.set(request.documentKey, result);
      request.resolve(result);
    } else if (reply.type === 'dropped') request.resolve(null);
    else request.reject(failure(reply));
  };
  coordinator.onerror = () => {
    for (const request of waiting.values()) {
      request.reject(new Error('the Markdown pipeline worker failed'));
    }
    waiting.clear();
  };

  return {
    render(text, { documentKey = '', onLeadingPart } = {}) {
      const id = ++next;
      return new Promise((resolve, reject) => {
        waiting.set(id, { documentKey, resolve, reject, onLeadingPart });
        post({ type: 'render', id, text, documentKey, leading: onLeadingPart !== undefined });
      });
    },
    forget(documentKey) {
      held.delete(documentKey);
      post({ type: 'forget', documentKey });
    },
    dispose() {
      // Its helpers end with it.
      coordinator.terminate();
      for (const request of waiting.values()) request.resolve(null);
      waiting.clear();
    },
  };
}
