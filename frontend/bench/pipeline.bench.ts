// Prints how long the Markdown pipeline takes for generated documents of several sizes.
// Run: npm run bench:pipeline
import { markdownProcessor } from '../src/pipeline/markdownProcessor';
import { generateDocument } from './generateDocument';

const SIZES: [string, number][] = [
  ['100 KB', 100 * 1024],
  ['1 MB', 1024 * 1024],
  ['5 MB', 5 * 1024 * 1024],
];

async function main() {
  await markdownProcessor.process('# warm up\n\n```js\n1\n```\n'); // grammars register once
  for (const [label, bytes] of SIZES) {
    const text = generateDocument(bytes);
    const started = performance.now();
    const html = String(await markdownProcessor.process(text));
    const seconds = (performance.now() - started) / 1000;
    console.log(
      `${label.padEnd(7)} ${(text.length / 1024).toFixed(0).padStart(6)} KiB in, ` +
        `${(html.length / 1024).toFixed(0).padStart(7)} KiB out: ${seconds.toFixed(2)} s`,
    );
  }
}

void main();
