// The module worker that runs the Markdown pipeline off the page's thread. One coordinates
// (splits, caches, puts documents together); the others, if any, serve it blocks.
import type { MessageEndpoint } from './pipelineProtocol';
import { servePipelineWorker } from './pipelineService';

servePipelineWorker(self as unknown as MessageEndpoint);
