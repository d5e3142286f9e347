// End-to-end tests of the real executable: its window driven through WebKitWebDriver, with
// real files on disk, the real watcher and the real single-instance hand-over.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, existsSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { Keys, launchQuillmere } from '../../../tests/functional/support/webdriver.mjs';
import { dropFile } from '../support/drop.mjs';
import { removeFolders, scratchEnvironment } from '../support/scratch.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;

/** A small PNG of one colour, so that the test needs no image file of its own. */
function png(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // truecolour
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x80)]);
  const pixels = deflateSync(Buffer.concat(Array.from({ length: height }, () => row)));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', pixels),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

let folder;
let scratch;
const file = (name) => join(folder, name);

before(() => {
  assert.ok(exe, 'QUILLMERE_EXECUTABLE names the executable');
  folder = mkdtempSync(join(tmpdir(), 'quillmere-docs-'));
  scratch = mkdtempSync(join(tmpdir(), 'quillmere-scratch-'));
  mkdirSync(join(folder, 'pictures'));
  writeFileSync(join(folder, 'pictures', 'dot one.png'), png(24, 16));
  writeFileSync(
    file('main.md'),
    [
      '# Main document',
      '',
      'A needle here and another needle there.',
      '',
      '![dot](pictures/dot%20one.png)',
      '',
      '[the other one](other.md) [outside](https://example.com/page)',
      '',
    ].join('\n'),
  );
  writeFileSync(file('other.md'), '# Other document\n');
  writeFileSync(file('dropped.md'), '# Dropped document\n');
  writeFileSync(file('later.md'), '# Later document\n');
});

after(() => removeFolders([folder, scratch]));

const headingText = () => document.querySelector('.markdown-body h1')?.textContent ?? null;
const activeTabTitle = () => document.querySelector('.tab-active')?.getAttribute('title') ?? null;
const tabTitles = () =>
  [...document.querySelectorAll('[title].tab-active, [title].opacity-60')].map((t) => t.title);

describe('a document opened from the command line', () => {
  let app;
  before(async () => {
    app = await launchQuillmere({ exe, args: [file('main.md')], env: scratchEnvironment(scratch) });
    await app.waitFor(() => document.querySelector('.markdown-body h1') !== null, {
      timeout: 20000,
    });
  });
  after(async () => {
    if (app) assert.equal(await app.close(), 0);
  });

  async function waitForText(fn, expected) {
    await app.waitFor(new Function(`return (${fn})() === ${JSON.stringify(expected)};`));
  }

  it('is shown in a tab', async () => {
    assert.equal(await app.execute(headingText), 'Main document');
    assert.equal(await app.execute(activeTabTitle), file('main.md'));
    assert.equal(await app.url(), 'quillmere://app/index.html');
  });

  it('loads its local image from the document folder', async () => {
    await app.waitFor(() => {
      const image = document.querySelector('.markdown-body img');
      return image !== null && image.complete && image.naturalWidth === 24;
    });
  });

  it('is rendered again when the file changes on disk', async () => {
    const text = readFileSync(file('main.md'), 'utf8');
    writeFileSync(file('main.md'), text.replace('# Main document', '# Main document, changed'));
    await waitForText(headingText, 'Main document, changed');
  });

  it('searches with Ctrl+F and moves with Enter', async () => {
    await app.pressKeys(Keys.CONTROL, 'f');
    await app.waitFor(() => document.activeElement?.placeholder === 'Find in document...');
    const field = await app.findElement('input[placeholder="Find in document..."]');
    await app.sendKeys(field, 'needle');
    const counter = () => document.querySelector('main span.text-center')?.textContent ?? null;
    await waitForText(counter, '1/2');
    await app.sendKeys(field, Keys.ENTER);
    await waitForText(counter, '2/2');
    assert.equal(
      await app.execute(() => document.querySelectorAll('.markdown-body mark').length),
      2,
    );
    await app.sendKeys(field, Keys.ESCAPE);
    await app.waitFor(() => document.querySelector('.markdown-body mark') === null);
  });

  it('keeps the page when a link to an outside address is clicked', async () => {
    const link = await app.findElement('.markdown-body a[href^="https:"]');
    await app.request('POST', `/element/${link}/click`, {});
    const log = join(scratch, 'opened.log');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await app.url(), 'quillmere://app/index.html');
    assert.equal(await app.execute(headingText), 'Main document, changed');
    assert.ok(existsSync(log), 'the address went to the system launcher');
    assert.match(readFileSync(log, 'utf8'), /^https:\/\/example\.com\/page$/m);
  });

  it('opens a relative link to another document in a tab', async () => {
    const link = await app.findElement('.markdown-body a[href="other.md"]');
    await app.request('POST', `/element/${link}/click`, {});
    await waitForText(activeTabTitle, file('other.md'));
    await waitForText(headingText, 'Other document');
    assert.equal(await app.url(), 'quillmere://app/index.html');
  });

  it('switches tabs with Ctrl+Tab and closes one with Ctrl+W', async () => {
    await app.pressKeys(Keys.CONTROL, Keys.TAB);
    await waitForText(activeTabTitle, file('main.md'));
    await app.pressKeys(Keys.CONTROL, 'w');
    await waitForText(activeTabTitle, file('other.md'));
    assert.deepEqual(await app.execute(tabTitles), [file('other.md')]);
  });

  it('opens a Markdown file dropped on the window', async () => {
    // The drop reaches the page as the host's drag-drop event; the file is read from disk.
    await dropFile(app, file('dropped.md'));
    await waitForText(activeTabTitle, file('dropped.md'));
    await waitForText(headingText, 'Dropped document');
  });
});

describe('a later launch', () => {
  it('hands its document to the running window', async () => {
    const env = scratchEnvironment(scratch);
    const app = await launchQuillmere({ exe, env, snap: null });
    try {
      await app.waitFor(() => document.querySelector('#root > div') !== null, { timeout: 20000 });
      const later = { ...process.env, ...env };
      delete later.SNAP;
      delete later.QUILLMERE_AUTOMATION;
      const second = spawn(exe, [file('later.md')], { env: later, stdio: 'ignore' });
      const status = await new Promise((resolve) => second.once('exit', (code) => resolve(code)));
      assert.equal(status, 0);
      await app.waitFor(
        () => document.querySelector('.markdown-body h1')?.textContent === 'Later document',
        {
          timeout: 15000,
        },
      );
    } finally {
      assert.equal(await app.close(), 0);
    }
  });
});
