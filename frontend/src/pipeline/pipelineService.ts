// What the pipeline worker does with its messages, in either of its two roles (see
// pipelineProtocol.ts). Kept apart from the worker entry so that tests can serve it on ports.
import { blockDefinitions, processBlock } from './blockProcessor';
import { PoolRunner, Superseded } from './blockRunner';
import { DocumentRenderer } from './documentRenderer';
import {
  changedParts,
  failureOf,
  messageOf,
  sameHeadings,
  type DocumentUpdate,
  type HelperReply,
  type HelperRequest,
  type MessageEndpoint,
  type PipelineReply,
  type PipelineRequest,
  type PipelineWorker,
  type RenderedParts,
  type ServeRequest,
  withEdit,
} from './pipelineProtocol';

/** Starts a helper worker; absent where a worker cannot start workers of its own. */
export type StartHelper = () => PipelineWorker;

/** A helper: processes the blocks the coordinator sends it. */
export function serveBlocks(port: MessageEndpoint): void {
  port.onmessage = (event) => {
    const request = event.data as HelperRequest;
    let reply: HelperReply;
    try {
      reply =
        request.type === 'process'
          ? { type: 'processed', task: request.task, outcome: processBlock(request.job) }
          : { type: 'read', task: request.task, definitions: blockDefinitions(request.text) };
    } catch (error) {
      reply = { type: 'failed', task: request.task, message: messageOf(error) };
    }
    port.postMessage(reply);
  };
}

/**
 * A document's length from which the coordinator asks for its helpers. Below it the
 * coordinator alone is done about as soon as helpers would have loaded, and small documents
 * cost neither their memory nor, at launch, the cores their loading takes from the first screen.
 * In the window, the generated 100 KB document was done no sooner with three helpers than
 * without (4.1 against 3.8 s from launch) for 200 MB more; 300 KB was done 1.5 s sooner.
 */
export const HELPERS_FROM = 128 * 1024;
/** Blocks to process from which helpers are worth their start. */
export const HELPERS_FOR_BLOCKS = 16;

/** The coordinator: renders documents for the page, with helpers it starts when one needs them. */
export function serveRenders(
  scope: MessageEndpoint,
  { helpers, helpersIdleMs }: { helpers: number; helpersIdleMs: number },
  startHelper: StartHelper | undefined,
): void {
  const runner = new PoolRunner();
  const renderer = new DocumentRenderer(runner);
  // The parts and headings last sent for each document, which the page holds too: a leading
  // part of a long document then crosses as the blocks done since the last one, and a save
  // as the part or two it changed. Its thousands of headings mostly stay as they were: then
  // they stay home, and the page keeps its list, which its heading sidebar then need not
  // render again.
  const sent = new Map<string, RenderedParts>();
  // The text last received for each document, of which the next one comes as an edit.
  const texts = new Map<string, string>();
  const update = (documentKey: string, { parts, headings }: RenderedParts): DocumentUpdate => {
    const before = sent.get(documentKey);
    sent.set(documentKey, { parts, headings });
    if (before === undefined) return { parts, headings };
    const changed = changedParts(before.parts, parts);
    return sameHeadings(before.headings, headings) ? { changed } : { changed, headings };
  };
  let running: { aborted: boolean } | undefined;
  let helpersStarted = false;
  let idle: ReturnType<typeof setTimeout> | undefined;
  const reply = (message: PipelineReply) => scope.postMessage(message);
  const wantHelpers = () => {
    if (helpersStarted || startHelper === undefined) return;
    helpersStarted = true;
    for (let count = 0; count < helpers; count++) {
      const helper = startHelper();
      helper.postMessage({ type: 'serve' } satisfies ServeRequest);
      runner.addHelper(helper);
    }
  };
  // Each helper holds an engine heap with the whole pipeline compiled, and a reader reading
  // needs none; they go only while nothing runs.
  const idleOnceDone = () => {
    clearTimeout(idle);
    if (!helpersStarted) return;
    idle = setTimeout(() => {
      if (running === undefined && runner.releaseHelpers()) helpersStarted = false;
    }, helpersIdleMs);
  };
  scope.onmessage = (event) => {
    const request = event.data as PipelineRequest;
    if (request.type === 'pool') return;
    if (request.type === 'forget') {
      renderer.forget(request.documentKey);
      sent.delete(request.documentKey);
      texts.delete(request.documentKey);
      return;
    }
    const { id, documentKey } = request;
    const before = texts.get(documentKey);
    const text =
      'text' in request
        ? request.text
        : before === undefined
          ? undefined
          : withEdit(before, request.edit);
    if (text === undefined) {
      reply({ type: 'failed', id, ...failureOf(new Error('an edit came of a text never sent')) });
      return;
    }
    texts.set(documentKey, text);
    // The edit's ends spare the splitter finding them again in the whole text.
    const edit =
      'edit' in request && before !== undefined
        ? { before, kept: request.edit.kept, keptEnd: request.edit.keptEnd }
        : undefined;
    clearTimeout(idle);
    if (running !== undefined) running.aborted = true;
    const signal = { aborted: false };
    running = signal;
    renderer
      .render(text, {
        documentKey,
        signal,
        edit,
        // The parts alone cross to the page: the joined HTML would be a second copy.
        onLeadingPart: request.leading
          ? (part) => reply({ type: 'leadingPart', id, ...update(documentKey, part) })
          : undefined,
        // Once the first screen is done: until then their loading would slow it down. A large
        // document re-read after a save has a block or two to do: the cache has the rest.
        onRestBegins: (uncached) => {
          if (text.length >= HELPERS_FROM && uncached >= HELPERS_FOR_BLOCKS) wantHelpers();
        },
      })
      .then(
        (result) =>
          signal.aborted
            ? reply({ type: 'dropped', id })
            : reply({ type: 'rendered', id, ...update(documentKey, result) }),
        (error: unknown) =>
          reply(
            error instanceof Superseded
              ? { type: 'dropped', id }
              : { type: 'failed', id, ...failureOf(error) },
          ),
      )
      .finally(() => {
        if (running !== signal) return;
        running = undefined;
        idleOnceDone();
      });
  };
}

// A little of everything the first screen of a document may hold. The first run of each step
// compiles its code and sets up its tables (the highlighter's grammar, KaTeX's fonts, the
// markup parser), which in the window took longer than the rest of a first screen.
const WARM_UP = [
  '# Title',
  '',
  'Some *emphasis*, **strong**, `code`, a [link](https://example.com) and $x^2$.',
  '',
  '$$',
  '\\sum_{i=1}^{n} i',
  '$$',
  '',
  '- [x] done',
  '- item[^1]',
  '',
  '| a | b |',
  '|---|---|',
  '| 1 | 2 |',
  '',
  '```js',
  'const a = 1;',
  '```',
  '',
  '<details><summary>More</summary>text</details>',
  '',
  '[^1]: A note.',
  '',
].join('\n');

/** Runs the whole pipeline once over a little of everything, so that its code is compiled. */
function warmPipelineUp(): void {
  void new DocumentRenderer().render(WARM_UP).catch(() => {});
}

/**
 * Either role, as the first message says: "serve" makes a helper, "pool" the coordinator. The
 * coordinator, which the page starts with itself, warms its pipeline up while the page reads
 * the first document, unless a render comes first (that one warms up as it goes).
 */
export function servePipelineWorker(
  scope: MessageEndpoint,
  startHelper?: StartHelper,
  warmUp: () => void = warmPipelineUp,
): void {
  scope.onmessage = (event) => {
    const first = event.data as ServeRequest | PipelineRequest;
    if (first.type === 'serve') {
      serveBlocks(scope);
      return;
    }
    const pool = first.type === 'pool';
    const warming = pool ? setTimeout(warmUp, 0) : undefined;
    serveRenders(scope, pool ? first : { helpers: 0, helpersIdleMs: 0 }, startHelper);
    const serve = scope.onmessage;
    scope.onmessage = (next) => {
      clearTimeout(warming);
      serve?.(next);
    };
    if (!pool) scope.onmessage(event);
  };
}
