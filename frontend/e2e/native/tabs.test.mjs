// Several documents in tabs of the real window, with real files and the real watcher.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchQuillmere } from '../../../tests/functional/support/webdriver.mjs';
import { sendHostEvent } from '../support/drop.mjs';
import { scratchEnvironment } from '../support/scratch.mjs';

const exe = process.env.QUILLMERE_EXECUTABLE;
let folder;
let app;
const file = (name) => join(folder, name);

const headingIs = (text) =>
  new Function(
    `return document.querySelector('.markdown-body h1')?.textContent === ${JSON.stringify(text)};`,
  );

async function open(path) {
  await sendHostEvent(app, 'file-association-open', path);
  await app.waitFor(
    new Function(
      `return document.querySelector('.tab-active')?.title === ${JSON.stringify(path)};`,
    ),
  );
}

async function clickTab(path) {
  const tab = await app.findElement(`[title="${path}"]`);
  await app.request('POST', `/element/${tab}/click`, {});
}

const long = (title) =>
  [`# ${title}`, '', ...Array.from({ length: 200 }, (_, i) => `Paragraph ${i}.\n`)].join('\n');

const AREA = 'main > div.overflow-y-auto';
const offset = () => app.execute((area) => document.querySelector(area).scrollTop, AREA);

/** Scrolls the document area as the reader would leave it, and lets its scroll event pass. */
async function scrollTo(top) {
  await app.executeAsync(
    (area, value, done) => {
      const element = document.querySelector(area);
      element.addEventListener('scroll', () => requestAnimationFrame(() => done()), {
        once: true,
      });
      element.scrollTop = value;
    },
    AREA,
    top,
  );
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'quillmere-tabs-'));
  writeFileSync(file('front.md'), '# Front\n');
  writeFileSync(file('behind.md'), '# Behind\n');
  writeFileSync(file('first.md'), long('First'));
  writeFileSync(file('second.md'), long('Second'));
  writeFileSync(
    file('guide.md'),
    '# Guide\n\n[settings](reference.md#configuration) [about](reference.md#über-uns)\n',
  );
  writeFileSync(
    file('reference.md'),
    [
      long('Reference'),
      '## Configuration',
      '',
      long('More').replace('# More', ''),
      '## Über uns',
      '',
      long('End').replace('# End', ''),
    ].join('\n'),
  );
  // A returning user's own data folders: the default-app prompt does not cover the page.
  app = await launchQuillmere({
    exe,
    args: [file('behind.md')],
    env: scratchEnvironment(join(folder, 'scratch')),
  });
  await app.waitFor(headingIs('Behind'), { timeout: 20000 });
});

after(async () => {
  if (app) assert.equal(await app.close(), 0);
  rmSync(folder, { recursive: true, force: true });
});

describe('a document changed on disk while its tab is behind another', () => {
  it('shows its new text when its tab comes to the front', async () => {
    await open(file('front.md'));
    await app.waitFor(headingIs('Front'));
    writeFileSync(file('behind.md'), '# Behind, changed\n');
    // Time for a notice, had there been one: only the front tab's file is watched.
    await new Promise((resolve) => setTimeout(resolve, 500));
    await clickTab(file('behind.md'));
    await app.waitFor(headingIs('Behind, changed'));
  });
});

describe('scroll positions', () => {
  it('a newly opened document starts at its top', async () => {
    await open(file('first.md'));
    await app.waitFor(headingIs('First'));
    await scrollTo(1500);
    await open(file('second.md'));
    await app.waitFor(headingIs('Second'));
    assert.equal(await offset(), 0);
  });

  it('each tab comes back where it was left', async () => {
    await scrollTo(700);
    await clickTab(file('first.md'));
    await app.waitFor(headingIs('First'));
    assert.equal(await offset(), 1500);
    await clickTab(file('second.md'));
    await app.waitFor(headingIs('Second'));
    assert.equal(await offset(), 700);
  });

  it('a document rendered again after a change on disk keeps its place', async () => {
    writeFileSync(file('second.md'), long('Second, changed'));
    await app.waitFor(headingIs('Second, changed'));
    assert.equal(await offset(), 700);
  });
});

describe('a link to a heading of another document', () => {
  // The heading's top edge at the top of the document area, once the smooth scroll is over.
  const atTop = (id) =>
    new Function(`
      const heading = document.getElementById(${JSON.stringify(id)});
      const area = document.querySelector(${JSON.stringify(AREA)});
      return heading !== null && Math.abs(heading.getBoundingClientRect().top - area.getBoundingClientRect().top) < 2;
    `);

  async function clickLink(href) {
    const link = await app.findElement(`.markdown-body a[href="${href}"]`);
    await app.request('POST', `/element/${link}/click`, {});
  }

  it('opens the document and scrolls to the heading', async () => {
    await open(file('guide.md'));
    await app.waitFor(headingIs('Guide'));
    await clickLink('reference.md#configuration');
    await app.waitFor(headingIs('Reference'));
    await app.waitFor(atTop('configuration'));
  });

  it('brings an open document to the front at the heading, its name percent-decoded', async () => {
    await clickTab(file('guide.md'));
    await app.waitFor(headingIs('Guide'));
    await clickLink('reference.md#%C3%BCber-uns');
    await app.waitFor(headingIs('Reference'));
    await app.waitFor(atTop('über-uns'));
  });
});
