import { afterEach, describe, expect, it, vi } from 'vitest';
import { BlockCache } from './blockCache';
import { splitBlocks } from './blockSplitter';
import { PoolRunner } from './blockRunner';
import {
  DocumentRenderer,
  LEADING_EVERY_MS,
  type RenderedDocument as InParts,
} from './documentRenderer';
import { renderMarkdown, type RenderedDocument } from './renderMarkdown';

// Every possible cut taken: each paragraph below is a block of its own.
const EVERY_CUT = { min: 0, max: 0 };

function renderer(cache = new BlockCache()) {
  return new DocumentRenderer(new PoolRunner(), cache, EVERY_CUT);
}

async function wholeText(text: string): Promise<RenderedDocument> {
  return renderMarkdown(text);
}

/** Renders `text` and checks it against the whole-text run; gives the blocks processed. */
async function processedFor(target: DocumentRenderer, text: string, key = 'doc') {
  const result = await target.render(text, { documentKey: key });
  expect({ html: result.html, headings: result.headings }).toEqual(await wholeText(text));
  return target.stats.processed;
}

const paragraphs = (count: number, make: (n: number) => string) =>
  Array.from({ length: count }, (_, n) => make(n)).join('\n\n') + '\n';

// Several renders and whole-text runs each: generous for a busy machine.
describe('the block cache', { timeout: 60_000 }, () => {
  it('re-processes only the block of a one-line edit', async () => {
    const text = paragraphs(40, (n) => `## Part ${n % 3}\n\nLine ${n} with *text*[^n${n % 4}].`);
    const withNotes = `${text}\n${paragraphs(4, (n) => `[^n${n}]: Note ${n}.`)}`;
    const target = renderer();
    await processedFor(target, withNotes);
    expect(
      await processedFor(target, withNotes.replace('Line 17 with', 'Line 17, edited, with')),
    ).toBe(1);
    // Undone, the edit finds the block as it was before.
    expect(await processedFor(target, withNotes)).toBe(0);
    expect(await processedFor(target, withNotes)).toBe(0);
  });

  it("has a save's block processed at once, and a new document's blocks in turn", async () => {
    const runner = new PoolRunner();
    const awaited: boolean[] = [];
    const target = new DocumentRenderer(
      {
        process: (job, index, signal, now) => {
          awaited.push(now === true);
          return runner.process(job, index, signal, now);
        },
        readDefinitions: (...read) => runner.readDefinitions(...read),
      },
      new BlockCache(),
      EVERY_CUT,
    );
    const text = paragraphs(40, (n) => `Line ${n} with *text*.`);
    await processedFor(target, text);
    expect(awaited).toEqual(Array(40).fill(false));
    awaited.length = 0;
    await processedFor(target, text.replace('Line 17 with', 'Line 17, edited, with'));
    expect(awaited).toEqual([true]);
  });

  it('keeps the version before, for a save first read while it was being written', async () => {
    const text = paragraphs(40, (n) => `Line ${n} with *text*.`);
    const target = renderer();
    await processedFor(target, text);
    // Cut short in the middle of a line, then whole with its last line changed.
    expect(await processedFor(target, `${text.slice(0, text.indexOf('Line 12'))}Line 1`)).toBe(1);
    expect(await processedFor(target, text.replace('Line 39 with', 'Line 39, edited, with'))).toBe(
      1,
    );
  });

  it.each([
    ['a footnote reference early on renumbers the later ones', 'Line 2[^n2].', 'Line 2[^n3].'],
    ['a heading early on shifts the later equal ids', 'Line 2[^n2].', '## Part 1\n\nLine 2.'],
  ])('%s without processing them again', async (_, from, to) => {
    const text = paragraphs(30, (n) => (n % 2 ? `## Part ${n % 3}` : `Line ${n}[^n${n % 5}].`));
    const document = `${text}\n${paragraphs(5, (n) => `[^n${n}]: Note ${n}.`)}`;
    const target = renderer();
    await processedFor(target, document);
    expect(await processedFor(target, document.replace(from, to))).toBe(1);
  });

  it('re-processes the blocks that use a changed reference definition, and no others', async () => {
    const uses = [3, 10, 25];
    const text = paragraphs(30, (n) =>
      uses.includes(n) ? `Use ${n} of [the link].` : `Plain ${n}.`,
    );
    const target = renderer();
    await processedFor(target, `${text}\n[The Link]: /first "One"\n`);
    // The defining block and the three blocks that use it.
    expect(await processedFor(target, `${text}\n[The Link]: /second "Two"\n`)).toBe(4);
    // A second definition of the label loses to the first: only its own block is new.
    expect(
      await processedFor(target, `${text}\n[The Link]: /second "Two"\n\n[the link]: /third\n`),
    ).toBe(2); // the last block, and the one before it that is no longer the last
  });

  it('re-processes every block when the document gains or loses its only raw HTML', async () => {
    const text = paragraphs(12, (n) => `Line ${n}[^a].`) + '\n[^a]: Note.\n';
    const blocks = splitBlocks(text, EVERY_CUT).length;
    const target = renderer();
    await processedFor(target, text);
    // All markup is then parsed again as a browser would, which changes the other blocks too.
    const withMarkup = text.replace('Line 5[^a].', 'Line <b>5</b>[^a].');
    expect(await processedFor(target, withMarkup)).toBe(blocks);
    expect(await processedFor(target, withMarkup.replace('Line 7', 'Line seven'))).toBe(1);
    // Two versions on, what the blocks were without markup is gone.
    expect(await processedFor(target, text.replace('Line 9', 'Line nine'))).toBe(blocks);
  });

  it('keeps the documents switched between, and drops the oldest first beyond its bound', async () => {
    const documents = ['a', 'b', 'c'].map((name) =>
      paragraphs(20, (n) => `Document ${name}, paragraph ${n}, ${'words '.repeat(20)}`),
    );
    // Room for about two of the documents, text and HTML.
    const cache = new BlockCache(Math.ceil(documents[0].length * 2.4 * 2));
    const target = renderer(cache);
    const blocks = splitBlocks(documents[0], EVERY_CUT).length;
    await processedFor(target, documents[0], 'a');
    await processedFor(target, documents[1], 'b');
    expect(await processedFor(target, documents[0], 'a')).toBe(0);
    await processedFor(target, documents[2], 'c'); // b is now the oldest
    expect(await processedFor(target, documents[0], 'a')).toBe(0);
    expect(await processedFor(target, documents[1], 'b')).toBe(blocks);
    expect(cache.size).toBeLessThanOrEqual(cache.limit);
    target.forget('b');
    expect(await processedFor(target, documents[1], 'b')).toBe(blocks);
  });

  it('keeps only the leading blocks of a document larger than its bound', async () => {
    const text = paragraphs(40, (n) => `Paragraph ${n} ${'words '.repeat(20)}`);
    const cache = new BlockCache(text.length);
    const target = renderer(cache);
    const blocks = splitBlocks(text, EVERY_CUT).length;
    await processedFor(target, text);
    const again = await processedFor(target, text);
    expect(again).toBeGreaterThan(blocks / 2);
    expect(again).toBeLessThan(blocks);
    expect(cache.size).toBeLessThanOrEqual(cache.limit);
  });
});

describe('the first screen', { timeout: 60_000 }, () => {
  it('is the leading part of the finished document, shown before the rest is processed', async () => {
    const text = paragraphs(300, (n) => `## Intro\n\nLine ${n} of ${'text '.repeat(10)}[^x].`);
    const document = `${text}\n[^x]: The note.\n`;
    let done = 0;
    const runner = new PoolRunner();
    const target = new DocumentRenderer({
      process: (...job) => runner.process(...job).finally(() => (done += 1)),
      readDefinitions: (...read) => runner.readDefinitions(...read),
    });
    let first: RenderedDocument | undefined;
    let doneThen = 0;
    const result = await target.render(document, {
      onLeadingPart: (part) => {
        if (first !== undefined) return;
        first = part;
        doneThen = done;
      },
    });
    expect({ html: result.html, headings: result.headings }).toEqual(await wholeText(document));
    expect(first).toBeDefined();
    expect(result.html.startsWith(first!.html)).toBe(true);
    expect(first!.html.length).toBeLessThan(result.html.length / 4);
    expect(result.headings.slice(0, first!.headings.length)).toEqual(first!.headings);
    expect(doneThen).toBeLessThan(target.stats.blocks / 4);
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  it('is followed by longer leading parts as the rest is done, never by the whole', async () => {
    // Only the pacing of the leading parts: the blocks are still processed in real time.
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const document =
      paragraphs(90, (n) => `## Part ${n}\n\nLine ${n} ${'words '.repeat(30)}[^${n % 3}].`) +
      '\n[^0]: Zero.\n[^1]: One.\n[^2]: Two.\n';
    let release = () => {};
    const rest = new Promise<void>((resolve) => (release = resolve));
    let done = 0;
    const runner = new PoolRunner();
    const target = new DocumentRenderer(
      {
        // The last third waits until the test lets it go.
        process: async (job, index, ...more) => {
          if (index >= 120) await rest;
          return runner.process(job, index, ...more).finally(() => (done += 1));
        },
        readDefinitions: (...read) => runner.readDefinitions(...read),
      },
      new BlockCache(),
      EVERY_CUT,
    );
    const leading: InParts[] = [];
    const rendering = target.render(document, { onLeadingPart: (part) => leading.push(part) });
    // Polled by real timeouts: the faked interval would never poll.
    while (done < 120) await new Promise((resolve) => setTimeout(resolve, 5));
    vi.advanceTimersByTime(LEADING_EVERY_MS);
    expect(leading).toHaveLength(2);
    // Nothing more is done: the same part is not sent again.
    vi.advanceTimersByTime(LEADING_EVERY_MS);
    expect(leading).toHaveLength(2);
    release();
    const result = await rendering;
    vi.advanceTimersByTime(LEADING_EVERY_MS * 3);
    expect({ html: result.html, headings: result.headings }).toEqual(await wholeText(document));
    expect(leading).toHaveLength(2);
    const [first, second] = leading;
    expect(second.html.length).toBeGreaterThan(first.html.length);
    for (const part of leading) {
      expect(result.html.startsWith(part.html)).toBe(true);
      expect(result.parts.slice(0, part.parts.length)).toEqual(part.parts);
      expect(result.headings.slice(0, part.headings.length)).toEqual(part.headings);
    }
    // The footnotes referenced so far are numbered; their section is still to come.
    expect(second.html).toContain('id="user-content-fnref-2"');
    expect(second.html).not.toContain('data-footnotes');
  });
});
