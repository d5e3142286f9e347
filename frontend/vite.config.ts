import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { readFileSync } from 'node:fs';

// The product version has one home: the project line of the top CMakeLists.txt.
function productVersion(): string {
  const cmake = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
  const found = /project\(quillmere\s+VERSION\s+(\d+\.\d+\.\d+)/.exec(cmake);
  if (!found) throw new Error('CMakeLists.txt names no quillmere version');
  return found[1];
}

export default defineConfig({
  // The page is served from quillmere://app/, so every asset is referenced by an absolute path.
  base: '/',
  plugins: [react(), tailwindcss()],
  define: {
    __APP_VERSION__: JSON.stringify(productVersion()),
  },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    // The web view is a current engine; no legacy transforms needed.
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'node',
    reporters: ['default'],
  },
});
