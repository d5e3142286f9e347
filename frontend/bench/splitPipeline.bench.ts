// Prints how long the block-by-block path takes against one whole-text run of the processor, on
// generated documents, in this thread (no workers): the whole document, its first screen, and a
// re-render after a one-line edit with every other block from the cache.
// Run: npm run bench:split                  (whole-text runs up to 1 MB)
//      npm run bench:split -- --whole 5      (whole-text runs up to 5 MB too)
//      npm run bench:split -- --sizes 0.1,1  (sizes in MB)
//      npm run bench:split -- --edits 5      (edit re-renders up to 5 MB, the default: beyond
//                                            the cache's bound most blocks are processed again)
import { DocumentRenderer, markdownProcessor } from '../src/pipeline';
import { generateDocument } from './generateDocument';

const MB = 1024 * 1024;

function option(name: string, fallback: string): string {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && process.argv[at + 1] !== undefined ? process.argv[at + 1] : fallback;
}

const sizes = option('sizes', '0.1,1,5,50').split(',').map(Number);
const wholeUpTo = Number(option('whole', '1'));
const editsUpTo = Number(option('edits', '5'));

const seconds = (since: number) => ((performance.now() - since) / 1000).toFixed(2).padStart(7);
const ms = (since: number) => `${(performance.now() - since).toFixed(0).padStart(6)} ms`;

/** The document with one word changed in its middle line. */
function edited(text: string): string {
  let at = text.indexOf('\nSome *emphasis*', Math.floor(text.length / 2));
  if (at < 0) at = Math.floor(text.length / 2);
  return `${text.slice(0, at + 1)}Changed${text.slice(at + 5)}`;
}

async function main() {
  await markdownProcessor.process('# warm up\n\n```js\n1\n```\n'); // grammars register once
  await new DocumentRenderer().render('# warm up\n\n```js\n1\n```\n');
  for (const size of sizes) {
    const text = generateDocument(size * MB);
    const label = `${size} MB`.padEnd(7);
    let whole = '';
    if (size <= wholeUpTo) {
      const started = performance.now();
      whole = String(await markdownProcessor.process(text));
      console.log(`${label} whole text:              ${seconds(started)} s`);
    }
    const renderer = new DocumentRenderer();
    const started = performance.now();
    let firstScreen = '';
    const result = await renderer.render(text, {
      documentKey: 'bench',
      onLeadingPart: () => {
        firstScreen ||= ms(started);
      },
    });
    const total = seconds(started);
    const { blocks } = renderer.stats;
    console.log(
      `${label} block by block:          ${total} s  (${blocks} blocks, first screen after ${firstScreen.trim()})` +
        (whole === '' ? '' : whole === result.html ? '  same HTML' : '  DIFFERENT HTML'),
    );
    if (size > editsUpTo) continue;
    const change = edited(text);
    const again = performance.now();
    await renderer.render(change, { documentKey: 'bench' });
    console.log(
      `${label} one-line edit, cached:   ${ms(again)}   (${renderer.stats.processed} of ${renderer.stats.blocks} blocks processed)`,
    );
    const back = performance.now();
    await renderer.render(text, { documentKey: 'bench' });
    console.log(`${label} edit undone, cached:     ${ms(back)}`);
  }
}

void main();
