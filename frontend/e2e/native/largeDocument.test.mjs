// The real window on the 1 MB benchmark document: it answers keys before the document is in,
// and a fragment link, the heading list and search all reach headings far below the first screen.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import ts from 'typescript';
import { launchQuillmere } from '../../../tests/functional/support/webdriver.mjs';
import { removeFolders, scratchEnvironment } from '../support/scratch.mjs';
import { pressRealKeys } from '../support/realKeys.mjs';
import { afterScrollSettles } from '../support/scroll.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;

/** The benchmarks' document generator, compiled from its TypeScript source. */
async function generateDocument(bytes) {
  const source = readFileSync(new URL('../../bench/generateDocument.ts', import.meta.url), 'utf8');
  const { outputText } = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  });
  const module = await import(`data:text/javascript,${encodeURIComponent(outputText)}`);
  return module.generateDocument(bytes);
}

let folder;
let app;
let far; // the last heading of the document: its number and its id
const fieldFocused = () =>
  document.activeElement?.getAttribute('placeholder') === 'Find in document...';

/** Whether the element of the id stands inside the document area's visible part. */
function inView(id) {
  const element = document.getElementById(id);
  const area = document.querySelector('main > .overflow-y-auto');
  if (element === null || area === null) return false;
  const box = element.getBoundingClientRect();
  const view = area.getBoundingClientRect();
  return box.bottom > view.top && box.top < view.bottom;
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'quillmere-large-'));
  const text = await generateDocument(1024 * 1024);
  const numbers = [...text.matchAll(/^## Section (\d+)$/gm)].map((match) => Number(match[1]));
  const number = numbers[numbers.length - 1];
  far = { number, id: `section-${number}` };
  // A link at the top to the last heading.
  const linked = text.replace('\n', `\n\n[to the end](#${far.id})\n`);
  writeFileSync(join(folder, 'large.md'), linked);
  app = await launchQuillmere({
    exe,
    args: [join(folder, 'large.md')],
    env: scratchEnvironment(join(folder, 'scratch')),
  });
  await app.waitFor(() => document.querySelector('#root > div') !== null, { timeout: 20000 });
  // On a loaded machine a smooth scroll across this document can take longer to come to rest
  // than the driver's default half minute for a script.
  await app.request('POST', '/timeouts', { script: 120000 });
});

after(async () => {
  if (app) assert.equal(await app.close(), 0);
  removeFolders([folder]);
});

describe('the 1 MB document', () => {
  it('opens the search bar on Ctrl+F pressed while it loads', async () => {
    // Whether the far heading was in when the key came, and when the field took the focus.
    await app.execute((id) => {
      window.__key = null;
      window.addEventListener(
        'keydown',
        (event) => {
          if (event.key !== 'f') return;
          const key = { loadedAtKey: document.getElementById(id) !== null, loadedAtFocus: null };
          window.__key = key;
          const look = () => {
            if (document.activeElement?.getAttribute('placeholder') === 'Find in document...') {
              key.loadedAtFocus = document.getElementById(id) !== null;
            } else requestAnimationFrame(look);
          };
          requestAnimationFrame(look);
        },
        { capture: true },
      );
    }, far.id);
    // The text is read, processed and put in place in the seconds after the window shows.
    await app.waitFor(() => document.querySelector('.markdown-body')?.firstChild != null, {
      timeout: 30000,
    });
    pressRealKeys(app.pid, 'Control_L+f');
    await app.waitFor(fieldFocused, { timeout: 30000 });
    await app.waitFor(() => window.__key?.loadedAtFocus != null);
    const key = await app.execute(() => window.__key);
    assert.deepEqual(key, { loadedAtKey: false, loadedAtFocus: false });
    await app.waitFor(
      new Function(`return document.getElementById(${JSON.stringify(far.id)}) !== null;`),
      { timeout: 180000 },
    );
    await app.execute(() => document.activeElement.blur());
  });

  it('follows a link to a heading far below the first screen', async () => {
    const link = await app.findElement(`.markdown-body a[href="#${far.id}"]`);
    await app.request('POST', `/element/${link}/click`, {});
    await app.executeAsync(afterScrollSettles);
    assert.ok(await app.execute(inView, far.id), 'the heading is in view');
  });

  it('reaches a heading far below from the heading list', async () => {
    await app.execute(() => (document.querySelector('main > .overflow-y-auto').scrollTop = 0));
    const entry = await app.findElement(`.w-64 a[href="#${far.id}"]`);
    await app.request('POST', `/element/${entry}/click`, {});
    await app.executeAsync(afterScrollSettles);
    assert.ok(await app.execute(inView, far.id), 'the heading is in view');
  });

  it('finds and shows text under a heading far below', async () => {
    await app.execute(() => (document.querySelector('main > .overflow-y-auto').scrollTop = 0));
    pressRealKeys(app.pid, 'Control_L+f');
    await app.waitFor(fieldFocused);
    const field = await app.findElement('input[placeholder="Find in document..."]');
    await app.sendKeys(field, `Section ${far.number}`);
    await app.waitFor(
      () => document.querySelector('main span.text-center')?.textContent === '1/1',
      {
        timeout: 60000,
      },
    );
    await app.executeAsync(afterScrollSettles);
    assert.ok(await app.execute(inView, far.id), 'the heading with the match is in view');
  });

  it("keeps the reader's place as blocks above the view come back", async () => {
    // Blocks far above are out of rendering: scrolling up brings them back, and what the
    // reader sees must move by the scroll alone.
    const moves = await app.executeAsync((done) => {
      const area = document.querySelector('main > .overflow-y-auto');
      const blocks = () => [...document.querySelector('.markdown-body').children];
      const frames = (count) =>
        new Promise((resolve) => {
          const step = () => (--count <= 0 ? resolve() : requestAnimationFrame(step));
          requestAnimationFrame(step);
        });
      const inView = () => {
        const view = area.getBoundingClientRect();
        const middle = view.top + view.height / 2;
        const all = blocks();
        const index = all.findIndex((block) => {
          const box = block.getBoundingClientRect();
          return box.height > 0 && box.bottom > middle && box.top < middle + 40;
        });
        return index < 0 ? null : { index, top: all[index].getBoundingClientRect().top };
      };
      (async () => {
        const moved = [];
        area.scrollTop = area.scrollHeight * 0.6;
        await frames(5);
        for (let step = 0; step < 10; step++) {
          const before = inView();
          area.scrollBy(0, -300);
          await frames(3);
          moved.push(before && blocks()[before.index].getBoundingClientRect().top - before.top);
        }
        done(moved);
      })();
    });
    for (const moved of moves) assert.ok(Math.abs(moved - 300) < 5, `moved ${moves.join(', ')}`);
  });
});
