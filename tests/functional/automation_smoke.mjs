// The automation hook works: WebKitWebDriver drives the real window, finds
// the page's element "root", presses keys in it, and closing the window ends
// the process with 0. The zoom keys reach the page but never zoom the view.
// Usage: node automation_smoke.mjs <quillmere executable>
import { Keys, launchQuillmere } from './support/webdriver.mjs';

const exe = process.argv[2] ?? process.env.QUILLMERE_EXE;
let failed = 0;
const app = await launchQuillmere({ exe });
try {
  const url = await app.url();
  if (url !== 'quillmere://app/index.html') throw new Error(`unexpected page ${url}`);
  await app.waitFor(() => document.readyState === 'complete');
  const root = await app.findElement('#root');
  if (!root) throw new Error('no element with id root');
  const id = await app.execute((element) => element.id, {
    'element-6066-11e4-a52e-4f735466cecf': root,
  });
  if (id !== 'root') throw new Error(`found ${id} instead of root`);

  // Unchanged sizes prove nothing unless the keys arrived: the page records
  // them, and the sizes are read only once all three are in.
  await app.execute(() => {
    window.__zoomKeys = [];
    window.addEventListener('keydown', (event) => {
      if (event.ctrlKey && (event.key === '=' || event.key === '-'))
        window.__zoomKeys.push(event.key);
    }, true);
  });
  const scale = () => [window.innerWidth, window.innerHeight, window.devicePixelRatio];
  const before = await app.execute(scale);
  await app.pressKeys(Keys.CONTROL, '=');
  await app.pressKeys(Keys.CONTROL, '-');
  await app.pressKeys(Keys.CONTROL, '-');
  await app.waitFor(() => window.__zoomKeys.length >= 3);
  const arrived = await app.execute(() => window.__zoomKeys.join(' '));
  if (arrived !== '= - -') throw new Error(`the page received the zoom keys as "${arrived}"`);
  const after = await app.execute(scale);
  if (JSON.stringify(before) !== JSON.stringify(after)) {
    throw new Error(`the zoom keys zoomed the web view: ${before} -> ${after}`);
  }
} catch (error) {
  failed = 1;
  console.error(`automation smoke: ${error.message}`);
}
const status = await app.close().catch((error) => {
  console.error(error.message);
  return -1;
});
if (status !== 0) {
  failed = 1;
  console.error(`automation smoke: exit status ${status} after closing the window`);
}
console.log(`${1 - failed} passed, ${failed} failed`);
process.exit(failed);
