// Prints how long the Markdown pipeline takes for generated documents of several sizes.
// Run: npm run bench:pipeline             (whole runs)
//      npm run bench:pipeline -- --steps  (also each step on its own)
import { markdownProcessor } from '../src/pipeline';
import { generateDocument } from './generateDocument';
import { timeSteps } from './pipelineSteps';

const SIZES: [string, number][] = [
  ['100 KB', 100 * 1024],
  ['1 MB', 1024 * 1024],
  ['5 MB', 5 * 1024 * 1024],
];

const WARM_UP = '# warm up\n\n```js\n1\n```\n'; // grammars register once

async function main() {
  const withSteps = process.argv.includes('--steps');
  await markdownProcessor.process(WARM_UP);
  if (withSteps) await timeSteps(WARM_UP);
  for (const [label, bytes] of SIZES) {
    const text = generateDocument(bytes);
    const started = performance.now();
    const html = String(await markdownProcessor.process(text));
    const seconds = (performance.now() - started) / 1000;
    console.log(
      `${label.padEnd(7)} ${(text.length / 1024).toFixed(0).padStart(6)} KiB in, ` +
        `${(html.length / 1024).toFixed(0).padStart(7)} KiB out: ${seconds.toFixed(2)} s`,
    );
    if (withSteps) {
      const steps = await timeSteps(text);
      if (steps.html !== html) throw new Error('the steps on their own gave other HTML');
      for (const { step, seconds } of steps.times)
        console.log(`        ${step.padEnd(20)} ${seconds.toFixed(2)} s`);
    }
  }
}

void main();
