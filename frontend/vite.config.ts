import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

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

export default defineConfig({
  // The page is served from quillmere://app/, so every asset is referenced by an absolute path.
  base: '/',
  plugins: [react(), tailwindcss()],
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    // The web view is a current engine; no legacy transforms needed.
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
  },
  // The Markdown pipeline runs in module workers, each bundled as a chunk of its own.
  worker: {
    format: 'es',
    plugins: () => [workerEntries()],
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'node',
    reporters: ['default'],
  },
});
