// A long document in the built page: blocks far from the view stay out of rendering, yet the
// page scrolls, jumps and prints as if every block were laid out.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { emitEvent, launchBrowser, openPage } from '../support/browser.mjs';

const SECTIONS = 400;
const LONG = [
  '# A long document',
  '',
  ...Array.from({ length: SECTIONS }, (_, i) =>
    [
      `## Part ${i}`,
      '',
      `Opening words of part ${i}, long enough to wrap over a line or two of the view at its width. `.repeat(
        1 + (i % 4),
      ),
      '',
      `- an item of part ${i}`,
      `- another item, with $x_${i}^2$ in it`,
      '',
      i % 7 === 0 ? '```js\nconst part = ' + i + ';\n```\n' : `Closing words of part ${i}.\n`,
    ].join('\n'),
  ),
].join('\n');

let env;
let page;
before(async () => {
  env = await launchBrowser();
  ({ page } = await openPage(env, {
    files: { '/long.md': LONG, '/short.md': '# Short\n\nA few words.\n' },
    initialFile: '/long.md',
  }));
  await page.waitForFunction(
    (last) => document.getElementById(`part-${last}`) !== null,
    SECTIONS - 1,
  );
});
after(async () => {
  await env.close();
});

const AREA = 'main > .overflow-y-auto';

/** Resolves after `count` frames, so that the view's work on a scroll has run. */
const frames = (count) =>
  page.evaluate(
    (count) =>
      new Promise((resolve) => {
        const step = (left) =>
          left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1));
        step(count);
      }),
    count,
  );

/** Waits until the document area has kept its offset for ten frames. */
const settled = () =>
  page.evaluate(
    (selector) =>
      new Promise((resolve) => {
        const area = document.querySelector(selector);
        let last = -1;
        let still = 0;
        const step = () => {
          still = area.scrollTop === last ? still + 1 : 0;
          last = area.scrollTop;
          if (still >= 10) resolve();
          else requestAnimationFrame(step);
        };
        step();
      }),
    AREA,
  );

/** The top-level block laid out across the middle of the view, and where its top is. */
const blockInView = () =>
  page.evaluate((selector) => {
    const area = document.querySelector(selector).getBoundingClientRect();
    const middle = area.top + area.height / 2;
    const blocks = [...document.querySelector('.markdown-body').children];
    // A margin between two blocks may lie across the middle: the next block down counts too.
    const index = blocks.findIndex((block) => {
      const box = block.getBoundingClientRect();
      return box.height > 0 && box.bottom > middle && box.top < middle + 40;
    });
    return index < 0 ? null : { index, top: blocks[index].getBoundingClientRect().top };
  }, AREA);

const scrollTo = (top) =>
  page.evaluate(
    ([selector, top]) => (document.querySelector(selector).scrollTop = top),
    [AREA, top],
  );

describe('a long document', () => {
  it('lays out only the blocks near the view, and scrolls as far as the whole', async () => {
    const figures = await page.evaluate(() => {
      const content = document.querySelector('.markdown-body');
      const spacers = [...document.querySelectorAll('.distant-spacer')];
      const blocks = [...content.children];
      const hidden = blocks.filter((block) => block.hasAttribute('data-distant'));
      const spaced = [content, ...spacers].reduce(
        (total, element) => total + element.getBoundingClientRect().height,
        0,
      );
      // Everything laid out, for a moment, to compare.
      for (const block of hidden) block.removeAttribute('data-distant');
      const heights = spacers.map((spacer) => spacer.style.height);
      for (const spacer of spacers) spacer.style.height = '';
      const whole = content.getBoundingClientRect().height;
      for (const block of hidden) block.setAttribute('data-distant', '');
      spacers.forEach((spacer, at) => (spacer.style.height = heights[at]));
      return {
        blocks: blocks.length,
        hidden: hidden.length,
        firstShown: !blocks[0].hasAttribute('data-distant'),
        ratio: spaced / whole,
      };
    });
    assert.ok(figures.firstShown, 'the first screen is laid out');
    assert.ok(figures.hidden > figures.blocks * 0.8, `${figures.hidden} of ${figures.blocks}`);
    assert.ok(figures.ratio > 0.7 && figures.ratio < 1.3, `spaced / whole height ${figures.ratio}`);
  });

  it('shows the blocks under the view wherever it is scrolled to', async () => {
    const height = await page.evaluate(
      (selector) => document.querySelector(selector).scrollHeight,
      AREA,
    );
    for (const share of [0.5, 0.95, 0.2]) {
      await scrollTo(height * share);
      await frames(4);
      assert.notEqual(await blockInView(), null, `content under the view at ${share}`);
    }
  });

  it('keeps what the reader sees in place as blocks above come back', async () => {
    await scrollTo(
      (await page.evaluate((selector) => document.querySelector(selector).scrollHeight, AREA)) *
        0.7,
    );
    await frames(4);
    for (let step = 0; step < 12; step++) {
      const before = await blockInView();
      await page.evaluate((selector) => document.querySelector(selector).scrollBy(0, -250), AREA);
      await frames(3);
      const after = await page.evaluate(
        (index) =>
          document.querySelector('.markdown-body').children[index].getBoundingClientRect().top,
        before.index,
      );
      assert.ok(Math.abs(after - (before.top + 250)) < 2, `step ${step}: ${before.top} → ${after}`);
    }
  });

  it('reaches a far heading from the heading list, and lands it at the top', async () => {
    await scrollTo(0);
    await frames(4);
    const last = SECTIONS - 30;
    await page.click(`.w-64 a[href="#part-${last}"]`);
    await settled();
    await frames(10);
    const top = await page.evaluate(
      ([id, selector]) =>
        document.getElementById(id).getBoundingClientRect().top -
        document.querySelector(selector).getBoundingClientRect().top,
      [`part-${last}`, AREA],
    );
    assert.ok(Math.abs(top) < 3, `the heading's top is ${top} px below the view's`);
  });

  it('returns to the same place when its tab comes back to the front', async () => {
    await scrollTo(
      (await page.evaluate((selector) => document.querySelector(selector).scrollHeight, AREA)) *
        0.6,
    );
    await frames(4);
    const left = await blockInView();
    await emitEvent(page, 'file-association-open', '/short.md');
    await page.waitForFunction(() => document.querySelector('.tab-active')?.title === '/short.md');
    await page.click('[title="/long.md"]');
    await page.waitForFunction(
      (last) => document.getElementById(`part-${last}`) !== null,
      SECTIONS - 1,
    );
    await frames(10);
    // Within a few lines of where it stood: the blocks above that were never laid out keep the
    // heights they were guessed at, so the offset it returns to finds the same block.
    const back = await page.evaluate(
      (index) =>
        document.querySelector('.markdown-body').children[index].getBoundingClientRect().top,
      left.index,
    );
    assert.ok(Math.abs(back - left.top) < 100, `${left.top} → ${back}`);
  });

  it('follows a save that changes blocks near the view and far from it', async () => {
    const height = await page.evaluate(
      (selector) => document.querySelector(selector).scrollHeight,
      AREA,
    );
    await scrollTo(height * 0.5);
    await frames(4);
    const near = await blockInView();
    const nearPart = await page.evaluate((index) => {
      const blocks = [...document.querySelector('.markdown-body').children];
      const heading = blocks
        .slice(0, index + 1)
        .flatMap((block) => [...block.querySelectorAll('h2')])
        .at(-1);
      return Number(heading.id.slice('part-'.length));
    }, near.index);
    const farPart = Math.min(SECTIONS - 5, nearPart + 150);
    const saved = LONG.replace(`Closing words of part ${nearPart + 1}.`, 'Changed near the view.')
      .replace(`Opening words of part ${nearPart + 2},`, 'Also changed near the view,')
      .replace(`Opening words of part ${farPart},`, 'Changed far below,');
    await page.evaluate((text) => (window.__fakeHost.files['/long.md'] = text), saved);
    await emitEvent(page, 'file-changed', '/long.md');
    await page.waitForFunction(() => document.body.textContent.includes('Changed far below'));
    await frames(6);
    const shown = () =>
      page.evaluate(() => {
        const blocks = [...document.querySelector('.markdown-body').children];
        const indices = blocks.flatMap((block, at) =>
          block.hasAttribute('data-distant') ? [] : [at],
        );
        const find = (text) => blocks.findIndex((block) => block.textContent.includes(text));
        return {
          indices,
          near: [find('Changed near the view'), find('Also changed near the view')],
          far: find('Changed far below'),
        };
      });
    const after = await shown();
    // One run of blocks around the view, holding the new ones near it.
    const [first, last] = [after.indices[0], after.indices.at(-1)];
    assert.equal(after.indices.length, last - first + 1, `shown: ${after.indices}`);
    for (const at of after.near) assert.ok(at >= first && at <= last, `${at} in ${first}–${last}`);
    assert.ok(after.far > last, 'the far change stays out of rendering');
    await page.click(`.w-64 a[href="#part-${farPart}"]`);
    await settled();
    await frames(6);
    const there = await shown();
    assert.ok(there.indices.includes(there.far), `the far change is laid out when reached`);
    assert.notEqual(await blockInView(), null);
  });

  it('prints every block', async () => {
    const spacers = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('.distant-spacer')].map(
          (spacer) => spacer.getBoundingClientRect().height,
        ),
      );
    assert.ok(
      (await spacers()).some((height) => height > 0),
      'hidden blocks on screen',
    );
    await page.emulateMedia({ media: 'print' });
    const printed = await page.evaluate(() => {
      const content = document.querySelector('.markdown-body');
      return {
        hidden: [...content.children].filter((block) => getComputedStyle(block).display === 'none')
          .length,
      };
    });
    const printedSpacers = await spacers();
    await page.emulateMedia({ media: 'screen' });
    assert.equal(printed.hidden, 0);
    assert.deepEqual(printedSpacers, [0, 0]);
  });
});
