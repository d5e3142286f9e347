import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { readProductVersion } from './productVersion';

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
