// The page's side of the pipeline workers: it starts the coordinator (which starts its own
// helpers), turns render requests into promises, and puts the parts of a document rendered
// again together from the ones it has. It does no Markdown work itself.
import {
  textEdit,
  withChanges,
  type DocumentUpdate,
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
   * moot before it was done, or its document was let go meanwhile; rejects when processing
   * failed.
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
 * At most this many workers: the coordinator, which processes blocks too, and two helpers. In
 * the window (before the coordinator took blocks of its own), a third helper finished the 1 MB
 * benchmark document about 0.5 s sooner but held some 75 MB more while it ran: each worker is
 * an engine heap with the whole pipeline compiled, and compiles it itself, on the three
 * compiler threads that all workers and the page share.
 */
export const MAX_PIPELINE_WORKERS = 3;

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
  /**
   * The page let the document go while this render ran: what the coordinator sent before it
   * heard of that may be changes to parts the page no longer holds, and nobody wants them.
   */
  forgotten?: boolean;
}

export function createPipelinePool(options: PipelinePoolOptions = {}): PipelinePool {
  const size = options.size ?? pipelinePoolSize(globalThis.navigator?.hardwareConcurrency);
  const createWorker = options.createWorker ?? moduleWorker;
  const helpersIdleMs = options.helpersIdleMs ?? HELPERS_IDLE_MS;
  const coordinator = createWorker();
  const post = (request: PipelineRequest) => coordinator.postMessage(request);
  post({ type: 'pool', helpers: size - 1, helpersIdleMs });

  const waiting = new Map<number, Waiting>();
  // The text last sent for each document, which the coordinator holds too: the next one for
  // the same document crosses as the edit of it.
  const sentTexts = new Map<string, string>();
  // Each document's latest result, which the coordinator's next one for it tells the changes
  // from.
  const held = new Map<string, RenderedParts>();
  let next = 0;
  // The document as the update makes it of the last one it had; undefined when there was none
  // to make it of.
  const updated = (documentKey: string, update: DocumentUpdate): RenderedParts | undefined => {
    let result: RenderedParts;
    if (!('changed' in update)) result = { parts: update.parts, headings: update.headings };
    else {
      const before = held.get(documentKey);
      if (before === undefined) return undefined;
      result = {
        parts: withChanges(before.parts, update.changed),
        headings: update.headings ?? before.headings,
      };
    }
    held.set(documentKey, result);
    return result;
  };
  coordinator.onmessage = (event) => {
    const reply = event.data as PipelineReply;
    const request = waiting.get(reply.id);
    if (request === undefined) return;
    // Only the whole result, a drop or a failure ends the render.
    if (reply.type !== 'leadingPart') waiting.delete(reply.id);
    if (reply.type === 'failed') request.reject(failure(reply));
    else if (reply.type === 'dropped' || request.forgotten) {
      if (reply.type !== 'leadingPart') request.resolve(null);
    } else {
      const result = updated(request.documentKey, reply);
      if (result === undefined) {
        waiting.delete(reply.id);
        request.reject(new Error('the Markdown pipeline sent changes to a result it never sent'));
      } else if (reply.type === 'leadingPart') request.onLeadingPart?.(result);
      else request.resolve(result);
    }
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
        const before = sentTexts.get(documentKey);
        sentTexts.set(documentKey, text);
        const leading = onLeadingPart !== undefined;
        post(
          before === undefined
            ? { type: 'render', id, documentKey, leading, text }
            : { type: 'render', id, documentKey, leading, edit: textEdit(before, text) },
        );
      });
    },
    forget(documentKey) {
      held.delete(documentKey);
      sentTexts.delete(documentKey);
      for (const request of waiting.values()) {
        if (request.documentKey === documentKey) request.forgotten = true;
      }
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
