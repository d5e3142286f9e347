import { unified } from 'unified';
import remarkParse from 'remark-parse';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkRehype from 'remark-rehype';
import rehypeHighlight from 'rehype-highlight';
import rehypeKatex from 'rehype-katex';
import rehypeStringify from 'rehype-stringify';
import { headingIdPlugin } from './headingIdPlugin';
import { rawHtmlAllowList } from './rawHtmlAllowList';

// Built once at load and shared by every run: the highlighter's grammar registry is costly.
// Plain TypeScript with no page document, so it can move off the page's thread.
export const markdownProcessor = unified()
  .use(remarkParse)
  .use(remarkGfm)
  .use(remarkMath)
  .use(headingIdPlugin)
  .use(remarkRehype, { allowDangerousHtml: true })
  .use(rawHtmlAllowList)
  .use(rehypeHighlight, { plainText: ['mermaid', 'vega-lite', 'vega'] })
  .use(rehypeKatex)
  .use(rehypeStringify)
  .freeze();
