export { rerenderMermaid } from './rerenderMermaid';
export { rerenderVega } from './rerenderVega';
