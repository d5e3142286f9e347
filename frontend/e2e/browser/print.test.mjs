// Print media of the built page: black on white in both themes, no frame, every page printed.
import { after, before, it } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from '../support/browser.mjs';

const LONG = [
  '# Long document',
  '',
  ...Array.from({ length: 300 }, (_, i) => `Paragraph ${i}.\n`),
].join('\n');

let env;
before(async () => {
  env = await launchBrowser();
});
after(async () => {
  await env.close();
});

async function openDark() {
  const { page } = await openPage(env, {
    files: { '/long.md': LONG },
    initialFile: '/long.md',
    store: { theme: { value: 'dark' } },
  });
  await page.waitForSelector('.markdown-body h1');
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
  return page;
}

it('prints black on white without the top bar and the sidebar, in the dark theme too', async () => {
  const page = await openDark();
  await page.emulateMedia({ media: 'print' });
  const printed = await page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    return {
      topBar: style('#root > div > div').display,
      sidebar: style('.w-64').display,
      body: [style('body').color, style('body').backgroundColor],
      root: [style('#root > div').color, style('#root > div').backgroundColor],
      document: style('.markdown-body').color,
      link: getComputedStyle(document.documentElement).getPropertyValue('--link-color').trim(),
    };
  });
  assert.deepEqual(printed, {
    topBar: 'none',
    sidebar: 'none',
    body: ['rgb(0, 0, 0)', 'rgb(255, 255, 255)'],
    root: ['rgb(0, 0, 0)', 'rgb(255, 255, 255)'],
    document: 'rgb(0, 0, 0)',
    link: '#2563eb',
  });
});

it('prints the whole of a document longer than the window', async () => {
  const page = await openDark();
  await page.emulateMedia({ media: 'print' });
  const pdf = await page.pdf({ format: 'A4', printBackground: true });
  const pages = pdf.toString('latin1').match(/\/Type\s*\/Page\b/g) ?? [];
  assert.ok(pages.length >= 5, `${pages.length} pages printed`);
  const last = await page.evaluate(() => {
    const paragraphs = document.querySelectorAll('.markdown-body p');
    const area = document.querySelector('main > div.overflow-y-auto');
    return [paragraphs[paragraphs.length - 1].textContent, area.scrollHeight <= area.clientHeight];
  });
  assert.deepEqual(last, ['Paragraph 299.', true]);
});
