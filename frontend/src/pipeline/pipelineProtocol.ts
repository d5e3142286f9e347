// The messages between the page, the coordinating pipeline worker and its helper workers.
//
//   page → coordinator:   first "pool" (how many helpers it may start), then render / forget
//   coordinator → page:   leadingPart (optional, any number, before rendered), rendered, dropped,
//                         failed
//   coordinator → helper: first "serve", then process / read, answered by processed / read /
//                         failed
// The coordinator starts its helpers itself, as workers of its own: in the window's engine a
// message between two workers over a MessagePort goes by way of the page's thread, so every
// block waited for the page whenever the page was busy putting a document in.
import { sameHeading, type Heading } from './heading';
import type { BlockDefinitions, BlockJob, BlockOutcome } from './blockProcessor';
import { textEnds } from './textEnds';

/** What a worker, a worker's own scope and a message port have in common. */
export interface MessageEndpoint {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

/** A worker as the one that started it sees it. */
export interface PipelineWorker extends MessageEndpoint {
  onerror: ((event: ErrorEvent) => void) | null;
  terminate(): void;
}

export type PipelineRequest =
  /**
   * The first message: the coordinator may start up to `helpers` helpers, and ends them once it
   * has had nothing to do for `helpersIdleMs`.
   */
  | { type: 'pool'; helpers: number; helpersIdleMs: number }
  /**
   * Render the text; a render still running is given up (answered with "dropped"). `leading`:
   * the page shows the leading part before the whole (it shows nothing of the document yet).
   */
  | ({ type: 'render'; id: number; documentKey: string; leading: boolean } & SentText)
  /** Let go of what the cache holds for the document (its tab was closed). */
  | { type: 'forget'; documentKey: string };

/**
 * A document's text as it crosses to the coordinator: whole the first time, then as the edit
 * of the last text sent for the same document. A save of a long document then crosses as a
 * line or two: the whole text cost the page's thread several milliseconds to send, and the
 * coordinator as many to receive, on every save.
 */
export type SentText = { text: string } | { edit: TextEdit };

/**
 * How a text differs from the one before it: its first `kept` and last `keptEnd` characters
 * are that one's, and `inserted` stands between them.
 */
export interface TextEdit {
  kept: number;
  keptEnd: number;
  inserted: string;
}

/** The shortest edit that makes `after` of `before` by keeping both ends. */
export function textEdit(before: string, after: string): TextEdit {
  const { kept, keptEnd } = textEnds(before, after);
  return { kept, keptEnd, inserted: after.slice(kept, after.length - keptEnd) };
}

/** The text that `edit` makes of `before`. */
export function withEdit(before: string, edit: TextEdit): string {
  return before.slice(0, edit.kept) + edit.inserted + before.slice(before.length - edit.keptEnd);
}

/** A document's HTML as the page receives it: whole top-level parts, joined without a separator. */
export interface RenderedParts {
  parts: string[];
  headings: Heading[];
}

/**
 * A document's parts as they differ from the last ones sent for the same document: its first
 * `leading` and last `trailing` parts are those, `parts` are what stands between them. A
 * one-line edit of a long document then crosses as a part or two, and the page keeps the
 * strings it has for the rest, which it then finds equal at once.
 */
export interface ChangedParts {
  leading: number;
  trailing: number;
  parts: string[];
}

/**
 * A document as it crosses to the page: the whole parts and headings the first time, then
 * only the parts that differ from the last ones sent for it (a leading part or a whole
 * result), and the headings only when they differ.
 */
export type DocumentUpdate =
  { parts: string[]; headings: Heading[] } | { changed: ChangedParts; headings?: Heading[] };

export type PipelineReply =
  | ({ type: 'leadingPart'; id: number } & DocumentUpdate)
  | ({ type: 'rendered'; id: number } & DocumentUpdate)
  | { type: 'dropped'; id: number }
  /** The failure as the page shows and logs it: its name and message, and its stack. */
  | { type: 'failed'; id: number; name: string; message: string; stack: string };

export interface ServeRequest {
  type: 'serve';
}

export type HelperRequest =
  { type: 'process'; task: number; job: BlockJob } | { type: 'read'; task: number; text: string };

export type HelperReply =
  | { type: 'processed'; task: number; outcome: BlockOutcome }
  | { type: 'read'; task: number; definitions: BlockDefinitions }
  | { type: 'failed'; task: number; message: string };

/** How `after` differs from `before`, in parts kept at both ends and the new ones between. */
export function changedParts(before: readonly string[], after: readonly string[]): ChangedParts {
  const most = Math.min(before.length, after.length);
  let leading = 0;
  while (leading < most && before[leading] === after[leading]) leading++;
  let trailing = 0;
  while (
    trailing < most - leading &&
    before[before.length - 1 - trailing] === after[after.length - 1 - trailing]
  )
    trailing++;
  return { leading, trailing, parts: after.slice(leading, after.length - trailing) };
}

/** Whether two heading lists are the same, entry by entry. */
export function sameHeadings(before: readonly Heading[], after: readonly Heading[]): boolean {
  return (
    before.length === after.length &&
    before.every((heading, index) => sameHeading(heading, after[index]))
  );
}

/** The parts that `changed` describes, from the `before` it was made against. */
export function withChanges(before: readonly string[], changed: ChangedParts): string[] {
  return [
    ...before.slice(0, changed.leading),
    ...changed.parts,
    ...before.slice(before.length - changed.trailing),
  ];
}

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
