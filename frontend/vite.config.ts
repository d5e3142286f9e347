import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { readFileSync } from 'node:fs';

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
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}', '*.test.ts'],
    environment: 'node',
    reporters: ['default'],
  },
});
