// The module worker that runs the Markdown pipeline off the page's thread. One coordinates
// (splits, caches, puts documents together); the helpers it starts, workers of this same
// script, serve it blocks.
import type { MessageEndpoint, PipelineWorker } from './pipelineProtocol';
import { servePipelineWorker } from './pipelineService';

const startHelper =
  typeof Worker === 'function'
    ? (): PipelineWorker =>
        new Worker(self.location.href, { type: 'module', name: 'markdown-pipeline-helper' })
    : undefined;

servePipelineWorker(self as unknown as MessageEndpoint, startHelper);
