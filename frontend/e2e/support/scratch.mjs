// Scratch folders of an end-to-end test: the window's own data folders and the clean-up.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

/** The environment of a launch whose data, cache, configuration and logs go below `scratch`. */
export function scratchEnvironment(scratch, extra = {}) {
  const env = {
    XDG_DATA_HOME: join(scratch, 'data'),
    XDG_CACHE_HOME: join(scratch, 'cache'),
    XDG_CONFIG_HOME: join(scratch, 'config'),
    QUILLMERE_OPEN_LOG: join(scratch, 'opened.log'),
    // The GL shader cache is written by the web view's helper processes, which can outlive
    // the window by a moment; without it the scratch folder is ours alone.
    MESA_SHADER_CACHE_DISABLE: 'true',
    ...extra,
  };
  for (const name of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME']) {
    mkdirSync(env[name], { recursive: true });
  }
  // A returning user, who answered the default-app prompt: it would cover the page.
  const app = join(env.XDG_DATA_HOME, 'com.quillmere.app');
  mkdirSync(app, { recursive: true });
  writeFileSync(join(app, 'store.json'), JSON.stringify({ hasPromptedDefault: { value: true } }));
  return env;
}

/**
 * Removes the folders. Clean-up is best effort: the web view's helper processes may still be
 * writing their caches as the window goes, and a leftover temporary folder is no test failure.
 */
export function removeFolders(paths) {
  const removal = { recursive: true, force: true, maxRetries: 10, retryDelay: 200 };
  for (const path of paths) {
    try {
      rmSync(path, removal);
    } catch (error) {
      console.warn(`could not remove ${path}: ${error.message}`);
    }
  }
}
