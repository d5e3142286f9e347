// Renders a document block by block, with the same HTML and heading list as one whole-text run
// of markdownProcessor:
//   1. cut the text into blocks (blockSplitter.ts);
//   2. read the exact definitions of the blocks whose labels other blocks may use, and decide
//      what each block is handed over (documentDefinitions.ts);
//   3. process every block not in the cache, the leading ones first (blockProcessor.ts);
//   4. check the cuts: a block that leaves something open joins the blocks after it, and the
//      document is tried again (everything unchanged comes from the cache);
//   5. the document pass: heading ids, footnote numbers, the footnote section (documentAssembly.ts).
// Whether the document holds raw HTML is document-wide too (it decides whether all markup is
// parsed again): it is guessed first, and the blocks are processed again when the guess was wrong.
import type { Heading } from './heading';
import {
  BlockCache,
  type DocumentBlocks,
  type FootnoteSectionEntry,
  type SplitBlocks,
  type StoredOutcome,
} from './blockCache';
import {
  processBlock,
  renderFootnoteSection,
  type BlockDefinitions,
  type BlockJob,
  type BlockOutcome,
} from './blockProcessor';
import { PoolRunner, Superseded, type BlockRunner, type RenderSignal } from './blockRunner';
import { BLOCK_SIZES, blockStarts, blockStartsAfterEdit, type BlockSizes } from './blockSplitter';
import { DocumentPass } from './documentAssembly';
import {
  definingBlocks,
  dependenciesOf,
  handOver,
  NOTHING_HANDED_OVER,
  type HandedOver,
} from './documentDefinitions';
import { renderMarkdown } from './renderMarkdown';
import { textEnds, type TextEnds } from './textEnds';
import { scanLabels, type LabelUse } from './referenceLabels';

export interface RenderedDocument {
  html: string;
  headings: Heading[];
  /**
   * The HTML in whole top-level fragments, one per block and one for the footnote section
   * (one in all when the whole text was processed at once); `parts.join('')` is `html`.
   */
  parts: string[];
}

export { Superseded, type BlockRunner, type RenderSignal };

export interface RenderOptions {
  /** Names the document for the cache (a tab, a path); documents rendered longest ago go first. */
  documentKey?: string;
  /**
   * Called with the finished leading part, before the rest, when there is a rest: first with
   * the first screen, then with more of the document every while, as its blocks are done.
   */
  onLeadingPart?: (part: RenderedDocument) => void;
  /**
   * Called once, when the first screen's blocks are done (at once when there is none), with the
   * number of blocks the cache lacks.
   */
  onRestBegins?: (uncached: number) => void;
  /** The text came as an edit of `before`, keeping these ends of it. */
  edit?: TextEnds & { before: string };
  signal?: RenderSignal;
}

export interface RenderStats {
  blocks: number;
  /** Blocks processed (not taken from the cache), including ones processed again. */
  processed: number;
  /** Blocks parsed for their exact definitions. */
  read: number;
  /** The split path gave up and the whole text was processed in one run. */
  wholeText: boolean;
}

/**
 * A render with at most this many blocks to process (a save's block or two) has them processed
 * at once on the coordinator, rather than in a later task or on a helper.
 */
const AT_ONCE_BLOCKS = 4;
/** About what a first screen shows. */
const FIRST_SCREEN = 4096;
/**
 * How often a longer leading part is shown while the rest is processed: the page puts it in
 * meanwhile, instead of all of a long document at the end. Each crosses as the blocks done
 * since the last one (pipelineService.ts).
 */
export const LEADING_EVERY_MS = 1000;
/** Each attempt joins blocks or settles the raw-HTML question; this many means something is off. */
const MOST_ATTEMPTS = 40;
// A possible start of raw HTML (not an autolink, whose scheme or address has no space after it).
const MARKUP = /<(?:[A-Za-z][A-Za-z0-9-]*(?=[\s/>])|\/[A-Za-z]|!--|\?|![A-Za-z])/;

function check(signal: RenderSignal | undefined): void {
  if (signal?.aborted) throw new Superseded();
}

function variantOf(handed: HandedOver, first: boolean, last: boolean, reparse: boolean): string {
  const flags = `${first ? 'f' : ''}${last ? 'l' : ''}${reparse ? 'r' : ''}`;
  if (handed.definitions.length === 0 && handed.footnotes.length === 0) return flags;
  return `${flags}${JSON.stringify(handed)}`;
}

/** The cuts (after block i) that the outcomes show unsafe, ascending. */
function unsafeCuts(outcomes: BlockOutcome[], reparse: boolean): number[] {
  const cuts = new Set<number>();
  let body = false;
  outcomes.forEach((outcome, index) => {
    if (index < outcomes.length - 1 && !outcome.closed) cuts.add(index);
    // Markup is parsed from a state that only an element before the block gives.
    if (reparse && index > 0 && !body) cuts.add(index - 1);
    body ||= outcome.opensBody;
  });
  return [...cuts].sort((a, b) => a - b);
}

/**
 * Joins the block after each unsafe cut to the one before it; a block whose cut fails again
 * takes twice as many the next time, so a long open fence costs a few attempts, not one each.
 */
function joined(starts: number[], cuts: number[], widths: Map<number, number>): number[] {
  const removed = new Set<number>();
  for (const cut of cuts) {
    if (removed.has(cut)) continue;
    const width = widths.get(starts[cut]) ?? 1;
    for (let next = cut + 1; next <= Math.min(cut + width, starts.length - 1); next++) {
      removed.add(next);
    }
    widths.set(starts[cut], width * 2);
  }
  return starts.filter((_, index) => !removed.has(index));
}

async function wholeText(text: string): Promise<RenderedDocument> {
  const { html, headings } = await renderMarkdown(text);
  return { html, headings, parts: html === '' ? [] : [html] };
}

export class DocumentRenderer {
  private serial = 0;
  /** Figures of the latest render. */
  stats: RenderStats = { blocks: 0, processed: 0, read: 0, wholeText: false };

  constructor(
    private readonly runner: BlockRunner = new PoolRunner(),
    readonly cache = new BlockCache(),
    private readonly sizes: BlockSizes = BLOCK_SIZES,
  ) {}

  async render(text: string, options: RenderOptions = {}): Promise<RenderedDocument> {
    const key = options.documentKey ?? '';
    const blocks = this.cache.document(key);
    const render = blocks.begin();
    const stats: RenderStats = { blocks: 0, processed: 0, read: 0, wholeText: false };
    this.stats = stats;
    let split: { result: RenderedDocument; texts: string[] } | null;
    try {
      split = await this.split(text, blocks, options, stats);
    } catch (error) {
      if (error instanceof Superseded) throw error;
      split = null; // a block failed: the whole-text run fails alike or shows what is wrong
    }
    check(options.signal);
    if (split === null) {
      stats.wholeText = true;
      return wholeText(text);
    }
    this.cache.commit(key, render, split.texts);
    return split.result;
  }

  forget(documentKey: string): void {
    this.cache.forget(documentKey);
  }

  private async split(
    text: string,
    blocks: DocumentBlocks,
    options: RenderOptions,
    stats: RenderStats,
  ): Promise<{ result: RenderedDocument; texts: string[] } | null> {
    const { signal } = options;
    // A document read again after a save is scanned only around what changed.
    const { split: last } = blocks;
    const ends =
      last === undefined
        ? undefined
        : options.edit?.before === last.text
          ? options.edit
          : textEnds(last.text, text);
    let starts =
      last === undefined
        ? blockStarts(text, this.sizes)
        : blockStartsAfterEdit(last, text, this.sizes, ends);
    const firstTexts = blockTexts(text, starts, last, ends);
    blocks.split = { text, starts, texts: firstTexts };
    const widths = new Map<number, number>();
    let reparse: boolean | undefined;
    let flips = 0;
    let firstScreenShown = options.onLeadingPart === undefined;
    let atOnce = false;
    for (let attempt = 0; attempt < MOST_ATTEMPTS; attempt++) {
      const texts = attempt === 0 ? firstTexts : blockTexts(text, starts);
      stats.blocks = texts.length;
      reparse ??= this.guessMarkup(texts, blocks);
      const { onRestBegins } = options;
      // Counted before any block is started; only the first attempt counts them.
      const uncached =
        attempt === 0
          ? texts.filter((block) => blocks.anyOutcome(block) === undefined).length
          : undefined;
      if (uncached !== undefined) atOnce = uncached <= AT_ONCE_BLOCKS;
      const leading = firstScreenShown ? 0 : firstScreenBlocks(texts);
      const { pending, jobs } = this.dispatch(
        texts,
        reparse,
        blocks,
        stats,
        signal,
        atOnce ? texts.length : leading,
      );
      if (uncached !== undefined && onRestBegins !== undefined) {
        void Promise.all(pending.slice(0, leading)).then(
          () => onRestBegins?.(uncached),
          () => undefined,
        );
      }
      let stopFollowing = () => {};
      if (!firstScreenShown) {
        firstScreenShown = true;
        await this.showFirstScreen(leading, pending, reparse, options, signal);
        stopFollowing = followLeading(pending, leading, reparse, options, signal);
      }
      let outcomes: StoredOutcome[];
      try {
        outcomes = await Promise.all(pending);
      } finally {
        stopFollowing();
      }
      check(signal);

      const cuts = unsafeCuts(
        outcomes.map((stored) => stored.outcome),
        reparse,
      );
      if (cuts.length > 0) {
        starts = joined(starts, cuts, widths);
        continue;
      }
      const blocksRaw = outcomes.some(({ outcome }) => outcome.hasRaw);
      if (blocksRaw && !reparse) {
        reparse = true;
        flips += 1;
        continue;
      }
      const section = this.footnoteSection(outcomes, jobs[jobs.length - 1], blocks, stats);
      const raw = blocksRaw || section.hasRaw;
      if (raw !== reparse) {
        flips += 1;
        if (flips > 2) return null;
        reparse = raw;
        continue;
      }
      return { result: assemble(outcomes, section, blocks), texts };
    }
    return null;
  }

  /** Whether the document holds raw HTML, from what is known of its blocks or their text. */
  private guessMarkup(texts: string[], blocks: DocumentBlocks): boolean {
    return texts.some((text) => blocks.anyOutcome(text)?.hasRaw ?? MARKUP.test(text));
  }

  /**
   * Starts every block that the cache does not have, each as soon as the exact definitions it
   * depends on are read (those of the first blocks first); gives their pending outcomes, and
   * their jobs, filled in by the time the outcomes are in. The first `awaited` blocks are
   * waited for alone (a first screen's, or each of a save's few), so they are processed at once.
   */
  private dispatch(
    texts: string[],
    reparse: boolean,
    blocks: DocumentBlocks,
    stats: RenderStats,
    signal: RenderSignal | undefined,
    awaited: number,
  ): { pending: Promise<StoredOutcome>[]; jobs: BlockJob[] } {
    const labels = texts.map((text) => blocks.labels(text, scanLabels));
    const definers = definersOf(labels, blocks);
    const reads = new Map<number, Promise<BlockDefinitions>>();
    const read = (index: number, priority: number) => {
      let reading = reads.get(index);
      if (reading === undefined) {
        reading = this.read(texts[index], priority, blocks, stats, signal);
        reads.set(index, reading);
      }
      return reading;
    };
    const last = texts.length - 1;
    const jobs: BlockJob[] = [];
    const started = new Map<string, Promise<StoredOutcome>>();
    const start = (index: number, handed: HandedOver): Promise<StoredOutcome> => {
      const text = texts[index];
      const job: BlockJob = {
        text,
        definitions: handed.definitions,
        footnotes: handed.footnotes,
        first: index === 0,
        last: index === last,
        reparse,
        serial: 0,
      };
      jobs[index] = job;
      const variant = variantOf(handed, job.first, job.last, reparse);
      const stored = blocks.outcome(text, variant);
      if (stored !== undefined) return Promise.resolve(stored);
      // The same block text twice in a document is processed once.
      const twin = `${variant}\u0000${text}`;
      const running = started.get(twin);
      if (running !== undefined) return running;
      const serial = ++this.serial;
      stats.processed += 1;
      const processing = this.runner.process({ ...job, serial }, index, signal, index < awaited);
      const outcome = processing.then((outcome) => {
        const result = { serial, outcome };
        blocks.store(text, variant, result);
        return result;
      });
      started.set(twin, outcome);
      return outcome;
    };
    const pending = labels.map((use, index) => {
      const { keys, blocks: needed } = dependenciesOf(use, index, definers);
      if (needed.length === 0) return start(index, NOTHING_HANDED_OVER);
      return Promise.all(needed.map((block) => read(block, index))).then((exact) => {
        check(signal);
        const byBlock = new Map(needed.map((block, at) => [block, exact[at]]));
        return start(
          index,
          handOver(keys, definers, (block) => byBlock.get(block)!),
        );
      });
    });
    // Awaited below unless the render is given up first; then their failures are nobody's.
    for (const outcome of pending) outcome.catch(() => undefined);
    return { pending, jobs };
  }

  private async read(
    text: string,
    priority: number,
    blocks: DocumentBlocks,
    stats: RenderStats,
    signal: RenderSignal | undefined,
  ): Promise<BlockDefinitions> {
    const known = blocks.definitions(text);
    if (known !== undefined) return known;
    stats.read += 1;
    const definitions = await this.runner.readDefinitions(text, priority, signal);
    blocks.storeDefinitions(text, definitions);
    return definitions;
  }

  /** Shows the first `count` blocks once they are in, unless what they show may still change. */
  private async showFirstScreen(
    count: number,
    pending: Promise<StoredOutcome>[],
    reparse: boolean,
    options: RenderOptions,
    signal: RenderSignal | undefined,
  ): Promise<void> {
    if (count === pending.length) return; // the whole result follows at once
    const leading = await Promise.all(pending.slice(0, count));
    check(signal);
    if (final(leading, reparse)) options.onLeadingPart?.(assemble(leading, { html: '' }));
  }

  /**
   * The footnote section, made on its own after the blocks; or, when the last block leaves
   * markup open (which then takes the section in), made with that block, which is then
   * processed again and given back as `last`.
   */
  private footnoteSection(
    outcomes: StoredOutcome[],
    lastJob: BlockJob,
    blocks: DocumentBlocks,
    stats: RenderStats,
  ): { html: string; hasRaw: boolean; last?: StoredOutcome } {
    const lastStored = outcomes[outcomes.length - 1];
    const withLast = lastJob.reparse && !lastStored.outcome.closed;
    const from = {
      how: `${lastJob.reparse ? 'r' : ''}${withLast ? lastStored.serial : ''}`,
      outcomes: outcomes.filter(
        ({ outcome }) => outcome.footnoteCalls.length > 0 || outcome.footnoteDefinitions.length > 0,
      ),
    };
    const known = blocks.footnoteSection;
    if (known !== undefined && sameSource(known.from, from)) {
      known.from = from;
      return known;
    }
    if (!from.outcomes.some(({ outcome }) => outcome.footnoteCalls.length > 0)) {
      return { html: '', hasRaw: false };
    }
    const sourceOf = (own: StoredOutcome['outcome'][]) => {
      const definingOutcomes = own.filter((outcome) => outcome.footnoteDefinitions.length > 0);
      return {
        calls: own.flatMap((outcome) => outcome.footnoteCalls),
        definitions: definingOutcomes.flatMap((outcome) => outcome.footnoteDefinitions),
        linkDefinitions: definingOutcomes.flatMap((outcome) => outcome.linkDefinitions),
      };
    };
    const before = outcomes.map(({ outcome }) => outcome);
    let section: { html: string; hasRaw: boolean; last?: StoredOutcome };
    if (withLast) {
      // A serial of its own: the section's placeholders of this block then name this run.
      const serial = ++this.serial;
      stats.processed += 1;
      const outcome = processBlock({ ...lastJob, serial }, (own) =>
        sourceOf([...before.slice(0, -1), { ...lastStored.outcome, ...own }]),
      );
      section = { html: '', hasRaw: outcome.hasRaw, last: { serial, outcome } };
    } else {
      section = renderFootnoteSection(sourceOf(before), lastJob.reparse);
    }
    blocks.footnoteSection = { from, ...section };
    return section;
  }
}

/**
 * Whether two sections are made alike: from blocks with the same footnote references and
 * definitions, in order, the same way. A save mostly leaves every such block as it was (the
 * same outcomes), and the one it changed is compared by what it gives the section.
 */
function sameSource(a: FootnoteSectionEntry['from'], b: FootnoteSectionEntry['from']): boolean {
  return (
    a.how === b.how &&
    a.outcomes.length === b.outcomes.length &&
    a.outcomes.every((stored, index) => {
      const other = b.outcomes[index];
      if (stored === other) return true;
      const calls = stored.outcome.footnoteCalls;
      const otherCalls = other.outcome.footnoteCalls;
      return (
        calls.length === otherCalls.length &&
        calls.every((call, at) => call === otherCalls[at]) &&
        definitionsGiven(stored) === definitionsGiven(other)
      );
    })
  );
}

/**
 * What a block's footnote definitions give the section: their source and the link definitions
 * they may use; or, when a footnote holds a heading, whose placeholders belong to the block's own
 * run, that run.
 */
function definitionsGiven({ serial, outcome }: StoredOutcome): string {
  if (outcome.footnoteDefinitions.length === 0) return '';
  return outcome.footnoteSource === ''
    ? `run ${serial}`
    : `${outcome.footnoteSource}${JSON.stringify(outcome.linkDefinitions)}`;
}

/**
 * Which blocks may define each label: the last render's, when every block may define what it
 * did then (a save's edit mostly changes no definition, and the look over the thousands of
 * blocks of a long document took the coordinator a millisecond or two).
 */
function definersOf(labels: LabelUse[], blocks: DocumentBlocks): Map<string, number[]> {
  const last = blocks.definers;
  if (
    last !== undefined &&
    last.labels.length === labels.length &&
    labels.every(
      (use, index) =>
        use === last.labels[index] || sameSet(use.defines, last.labels[index].defines),
    )
  ) {
    last.labels = labels;
    return last.byKey;
  }
  const byKey = definingBlocks(labels);
  blocks.definers = { labels, byKey };
  return byKey;
}

function sameSet(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a.size !== b.size) return false;
  for (const item of a) if (!b.has(item)) return false;
  return true;
}

/**
 * Whether leading blocks show what the whole result will: none leaves anything open for the
 * next, and the raw HTML guess holds for them.
 */
function final(leading: StoredOutcome[], reparse: boolean): boolean {
  const outcomes = leading.map((stored) => stored.outcome);
  return (
    unsafeCuts(outcomes, reparse).length === 0 &&
    (reparse || !outcomes.some((outcome) => outcome.hasRaw))
  );
}

/**
 * Shows the finished leading blocks every while, beyond the `shown` first ones, until the
 * returned stop is called, whenever more of them are done. The whole result is never sent
 * this way: it follows at once.
 */
function followLeading(
  pending: Promise<StoredOutcome>[],
  shown: number,
  reparse: boolean,
  options: RenderOptions,
  signal: RenderSignal | undefined,
): () => void {
  const done: StoredOutcome[] = [];
  pending.forEach(
    (outcome, index) =>
      void outcome.then(
        (stored) => (done[index] = stored),
        () => undefined,
      ),
  );
  let count = shown;
  let ready = shown;
  const timer = setInterval(() => {
    if (signal?.aborted) return;
    while (ready < pending.length && done[ready] !== undefined) ready++;
    if (ready === pending.length || ready === count) return;
    const leading = done.slice(0, ready);
    if (!final(leading, reparse)) return;
    count = ready;
    options.onLeadingPart?.(assemble(leading, { html: '' }));
  }, LEADING_EVERY_MS);
  return () => clearInterval(timer);
}

/**
 * The texts of the blocks that `starts` cut `text` into. Those that an edit left as they were
 * are the last version's own strings: the cache then finds them without working out the hash
 * of each again (a millisecond or more over the whole of a long document).
 */
function blockTexts(text: string, starts: number[], last?: SplitBlocks, ends?: TextEnds): string[] {
  const endOf = (cuts: number[], index: number, length: number) =>
    index + 1 < cuts.length ? cuts[index + 1] : length;
  const shift = last === undefined ? 0 : text.length - last.text.length;
  const offset = last === undefined ? 0 : starts.length - last.starts.length;
  return starts.map((start, index) => {
    const end = endOf(starts, index, text.length);
    if (last !== undefined && ends !== undefined) {
      // Before the edit: the same block at the same place.
      if (
        end <= ends.kept &&
        last.starts[index] === start &&
        endOf(last.starts, index, last.text.length) === end
      )
        return last.texts[index];
      // After it: the same block, moved by what the edit added.
      const was = index - offset;
      if (
        start >= text.length - ends.keptEnd &&
        was >= 0 &&
        last.starts[was] === start - shift &&
        endOf(last.starts, was, last.text.length) === end - shift
      )
        return last.texts[was];
    }
    return text.slice(start, end);
  });
}

/** How many leading blocks make the first screen. */
function firstScreenBlocks(texts: string[]): number {
  let count = 0;
  for (let size = 0; count < texts.length && size < FIRST_SCREEN; count++) {
    size += texts[count].length;
  }
  return count;
}

/**
 * The document pass over `outcomes` and the footnote section. With `blocks`, the pass of the
 * document's last render is resumed at the first block that differs, when that is no further
 * from the end than the pass has come: a save changes a block or two, and the blocks before
 * them come out as they were.
 */
function assemble(
  outcomes: StoredOutcome[],
  section: { html: string; last?: StoredOutcome },
  blocks?: DocumentBlocks,
): RenderedDocument {
  const lastIndex = section.last === undefined ? outcomes.length : outcomes.length - 1;
  let pass = blocks?.pass;
  let from = pass?.sharedStart(outcomes, lastIndex) ?? 0;
  if (pass !== undefined && 2 * from >= pass.length) pass.rewind(from);
  else {
    pass = new DocumentPass();
    from = 0;
  }
  if (blocks !== undefined) blocks.pass = pass;
  for (let index = from; index < lastIndex; index++) {
    const stored = outcomes[index];
    pass.add(stored.serial, stored.outcome, stored);
  }
  if (section.last !== undefined) pass.add(section.last.serial, section.last.outcome);
  const parts = pass.htmlParts(section.html);
  // The pass goes on with the next render: its list is copied.
  const headings = blocks === undefined ? pass.headings : pass.headings.slice();
  // Joined only when asked for: the page takes the parts, and joining them is a copy of the
  // whole document's HTML.
  return {
    get html() {
      return parts.join('');
    },
    headings,
    parts,
  };
}
