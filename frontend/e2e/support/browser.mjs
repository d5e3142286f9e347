// Debian's chromium driven through playwright-core, showing the built page over a fake host.
import { chromium } from 'playwright-core';
import { fileURLToPath } from 'node:url';
import { installFakeHost } from './fakeHost.mjs';
import { startStaticServer } from './staticServer.mjs';

export const DIST =
  process.env.QUILLMERE_E2E_DIST ?? fileURLToPath(new URL('../../dist/', import.meta.url));

/** One browser and one page for a whole test file; each test loads the page afresh. */
export async function launchBrowser() {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox'],
  });
  const server = await startStaticServer(DIST);
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  await context.addInitScript(installFakeHost);
  const page = await context.newPage();
  const log = { errors: [], consoleErrors: [] };
  page.on('pageerror', (error) => log.errors.push(error));
  page.on('console', (message) => {
    if (message.type() === 'error') log.consoleErrors.push(message.text());
  });
  return {
    browser,
    server,
    page,
    log,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

/**
 * Loads the page afresh over a fake host holding `setup` (files, initialFile, dialogAnswer,
 * store). Page errors and console errors of this load are collected in `errors` and
 * `consoleErrors`.
 */
export async function openPage(env, setup = {}, viewport = { width: 1200, height: 800 }) {
  const { page, log } = env;
  log.errors = [];
  log.consoleErrors = [];
  await page.setViewportSize(viewport);
  await page.emulateMedia({ media: 'screen' });
  // A returning user, who answered the default-app prompt long ago, unless the setup says
  // otherwise: the prompt would cover the page.
  const store = { hasPromptedDefault: { value: true }, ...setup.store };
  await page.goto(`${env.server.url}?setup=${env.server.putSetup({ ...setup, store })}`);
  await page.waitForSelector('#root > div');
  return {
    page,
    get errors() {
      return log.errors;
    },
    get consoleErrors() {
      return log.consoleErrors;
    },
  };
}

/** The bridge calls the page has made, optionally only those of the given names. */
export async function hostCalls(page, names) {
  const calls = await page.evaluate(() => window.__fakeHost.calls);
  return names ? calls.filter((call) => names.includes(call.name)) : calls;
}

export async function emitEvent(page, name, payload) {
  await page.evaluate(([n, p]) => window.__fakeHost.emit(n, p), [name, payload]);
}
