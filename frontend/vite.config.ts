import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The product's version has one home: the project() line of the top CMakeLists.txt, which
// the native build reads too. The page gets it at build time as __APP_VERSION__.

/** The version that `project(quillmere VERSION x.y.z ...)` declares in the given text. */
export function productVersion(cmakeLists: string): string {
  const match = /project\(\s*quillmere\s+VERSION\s+(\d+(?:\.\d+)*)/.exec(cmakeLists);
  if (match === null) throw new Error('CMakeLists.txt declares no "project(quillmere VERSION"');
  return match[1];
}

/** The version of the repository this page is built in. */
export function readProductVersion(): string {
  return productVersion(readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8'));
}

// A worker has no page document: where a package has an entry for workers (such as
// decode-named-character-reference and hast-util-from-html-isomorphic, whose browser entries
// decode and parse through the DOM), the worker bundle takes that one.
function workerEntries(): Plugin {
  const workerEntry = (file: string): string | null => {
    for (let folder = dirname(file); folder !== dirname(folder); folder = dirname(folder)) {
      const manifest = join(folder, 'package.json');
      if (!existsSync(manifest)) continue;
      const exports = JSON.parse(readFileSync(manifest, 'utf8')).exports;
      const root =
        typeof exports === 'object' && exports !== null && '.' in exports ? exports['.'] : exports;
      const target = typeof root === 'object' && root !== null ? root.worker : undefined;
      return typeof target === 'string' ? join(folder, target) : null;
    }
    return null;
  };
  return {
    name: 'worker-entries',
    enforce: 'pre',
    async resolveId(source, importer, options) {
      if (/^[./\\\0]/.test(source) || source.includes(':')) return null;
      const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
      if (resolved === null || resolved.external) return resolved;
      const entry = workerEntry(resolved.id.split('?')[0]);
      return entry === null ? resolved : { ...resolved, id: entry };
    },
  };
}

// Every module of src/pipeline/ but the worker's entry, which starts serving when loaded.
const PIPELINE_MODULE = /[\\/]src[\\/]pipeline[\\/](?!pipelineWorker\.ts$)[^\\/]+\.ts$/;

export default defineConfig({
  // The page is served from quillmere://app/, so every asset is referenced by an absolute path.
  base: '/',
  plugins: [react(), tailwindcss()],
  // Also defined in the tests, which run through this configuration.
  define: { __APP_VERSION__: JSON.stringify(readProductVersion()) },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    // The web view is a current engine; no legacy transforms needed.
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      // The pipeline's modules build their processors at load, which looks like a side effect:
      // said to be none, the page's bundle leaves out what only the workers use.
      treeshake: { moduleSideEffects: (id: string) => !PIPELINE_MODULE.test(id) },
    },
  },
  // The Markdown pipeline runs in module workers, each bundled as a chunk of its own.
  worker: {
    format: 'es',
    plugins: () => [workerEntries()],
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}', '*.test.ts'],
    environment: 'node',
    reporters: ['default'],
  },
});
