import { unified } from 'unified';
import remarkParse from 'remark-parse';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkRehype from 'remark-rehype';
import rehypeStringify from 'rehype-stringify';
import { autolinkCandidates } from './autolinkPlugin';
import { rehypeCode } from './codePlugin';
import { headingIdPlugin } from './headingIdPlugin';
import { rehypeMath } from './mathPlugin';
import { rawHtmlAllowList } from './rawHtmlAllowList';

// Made once and shared by every run. Plain TypeScript with no page document, so it can move
// off the page's thread. Not frozen here: freezing runs the plugins' set-up (the highlighter
// registers its grammars), which a worker would pay at load though it runs this chain only
// when a text cannot be split; the block chains (blockProcessor.ts) are made from its steps.
// The first run freezes it.
export const markdownProcessor = unified()
  .use(remarkParse)
  .use(remarkGfm)
  .use(autolinkCandidates)
  .use(remarkMath)
  .use(headingIdPlugin)
  .use(remarkRehype, { allowDangerousHtml: true })
  .use(rawHtmlAllowList)
  .use(rehypeCode, { plainText: ['mermaid', 'vega-lite', 'vega'] })
  .use(rehypeMath)
  .use(rehypeStringify);
