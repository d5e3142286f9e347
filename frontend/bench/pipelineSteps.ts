// Times each step of the Markdown pipeline on its own: the parse (with its syntax extensions),
// every transforming plugin in the processor's order, and the write. The steps come from the
// processor's own plugin list, so this follows any change to the chain.
import { unified } from 'unified';
import type { Node } from 'unist';
import { VFile } from 'vfile';
import { markdownProcessor } from '../src/pipeline';

export interface StepTime {
  step: string;
  seconds: number;
}

type Attacher = (typeof markdownProcessor.attachers)[number];

function processorOf(attachers: Attacher[]) {
  // The plugins' own types differ from step to step; here they only need to run in order.
  let processor = unified() as unknown as ReturnType<typeof unified>;
  for (const [plugin, ...options] of attachers) processor = processor.use(plugin, ...options);
  return processor.freeze();
}

function splitChain() {
  const parse: Attacher[] = [];
  const transforms: { step: string; processor: ReturnType<typeof processorOf> }[] = [];
  let write: ReturnType<typeof processorOf> | undefined;
  for (const attacher of markdownProcessor.attachers) {
    const [plugin, ...options] = attacher;
    const alone = processorOf([attacher]);
    if (alone.compiler) write = alone;
    else if (typeof plugin.call(unified(), ...options) === 'function')
      transforms.push({ step: plugin.name || 'anonymous', processor: alone });
    else parse.push(attacher); // the parser and the syntax extensions it reads
  }
  if (!write) throw new Error('the chain has no compiler');
  return { parse: processorOf(parse), transforms, write };
}

/** Runs `text` through the chain step by step and gives the time of each step. */
export async function timeSteps(text: string): Promise<{ times: StepTime[]; html: string }> {
  const { parse, transforms, write } = splitChain();
  const file = new VFile(text);
  const times: StepTime[] = [];
  const timed = async <T>(step: string, work: () => T | Promise<T>): Promise<T> => {
    const started = performance.now();
    const result = await work();
    times.push({ step, seconds: (performance.now() - started) / 1000 });
    return result;
  };
  let tree: Node = await timed('parse', () => parse.parse(file));
  for (const { step, processor } of transforms)
    tree = await timed(step, () => processor.run(tree, file));
  const html = await timed('write', () => write.stringify(tree, file));
  return { times, html: String(html) };
}
