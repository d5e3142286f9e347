// The messages between the page, the coordinating pipeline worker and its helper workers.
//
//   page → coordinator:  render / forget, and once per helper a port to it ("helper");
//                        releaseHelpers once the page has asked for nothing for a while
//   coordinator → page:  firstScreen (optional, before rendered), rendered, dropped, failed;
//                        wantHelpers, when a document has enough to do to need them;
//                        helpersReleased, after which the page ends the helper workers
//   page → helper:       once, the port to serve blocks on ("serve")
//   coordinator ↔ helper: process / read, answered by processed / read / failed
import type { Heading } from './heading';
import type { BlockDefinitions, BlockJob, BlockOutcome } from './blockProcessor';

/** What a worker, a worker's own scope and a message port have in common. */
export interface MessageEndpoint {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

export type PipelineRequest =
  /** Render `text`; a render still running is given up (answered with "dropped"). */
  | { type: 'render'; id: number; text: string; documentKey: string }
  /** Let go of what the cache holds for the document (its tab was closed). */
  | { type: 'forget'; documentKey: string }
  /** A port to a helper worker that serves blocks. */
  | { type: 'helper'; port: MessagePort }
  /** Let the helpers go if nothing runs: they hold an engine's memory each. */
  | { type: 'releaseHelpers' };

/** A document's HTML as the page receives it: whole top-level parts, joined without a separator. */
export interface RenderedParts {
  parts: string[];
  headings: Heading[];
}

export type PipelineReply =
  | ({ type: 'firstScreen'; id: number } & RenderedParts)
  | ({ type: 'rendered'; id: number } & RenderedParts)
  | { type: 'dropped'; id: number }
  /** The failure as the page shows and logs it: its name and message, and its stack. */
  | { type: 'failed'; id: number; name: string; message: string; stack: string }
  /** Start the helpers now: a document has more than the coordinator alone does soon. */
  | { type: 'wantHelpers' }
  /** The coordinator no longer uses its helpers: their workers can end. */
  | { type: 'helpersReleased' };

export interface ServeRequest {
  type: 'serve';
  port: MessagePort;
}

export type HelperRequest =
  { type: 'process'; task: number; job: BlockJob } | { type: 'read'; task: number; text: string };

export type HelperReply =
  | { type: 'processed'; task: number; outcome: BlockOutcome }
  | { type: 'read'; task: number; definitions: BlockDefinitions }
  | { type: 'failed'; task: number; message: string };

/** The name, message and stack of a failure, for an error made again on the page. */
export function failureOf(error: unknown): { name: string; message: string; stack: string } {
  if (error instanceof Error) {
    return { name: error.name, message: error.message, stack: error.stack ?? '' };
  }
  return { name: 'Error', message: String(error), stack: '' };
}

export function messageOf(error: unknown): string {
  return error instanceof Error ? (error.stack ?? error.message) : String(error);
}
