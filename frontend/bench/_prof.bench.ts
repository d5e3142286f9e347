import { DocumentRenderer, markdownProcessor } from '../src/pipeline';
import { generateDocument } from './generateDocument';
async function main() {
  await new DocumentRenderer().render('# warm up\n\n```js\n1\n```\n');
  const text = generateDocument(1024*1024);
  const r = new DocumentRenderer();
  const t = performance.now();
  await r.render(text, {documentKey: 'b'});
  console.log('ms', performance.now()-t);
}
void main();
