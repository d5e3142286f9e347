// The automation hook works: WebKitWebDriver drives the real window, finds
// the page's element "root", and closing the window ends the process with 0.
// Usage: node automation_smoke.mjs <quillmere executable>
import { launchQuillmere } from "./support/webdriver.mjs";

const exe = process.argv[2] ?? process.env.QUILLMERE_EXE;
let failed = 0;
const app = await launchQuillmere({ exe });
try {
  const url = await app.url();
  if (url !== "quillmere://app/index.html") throw new Error(`unexpected page ${url}`);
  await app.waitFor(() => document.readyState === "complete");
  const root = await app.findElement("#root");
  if (!root) throw new Error("no element with id root");
  const id = await app.execute((element) => element.id, { "element-6066-11e4-a52e-4f735466cecf": root });
  if (id !== "root") throw new Error(`found ${id} instead of root`);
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
