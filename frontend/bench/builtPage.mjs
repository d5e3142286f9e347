// The built page that the browser benchmarks show: the one QUILLMERE_E2E_DIST names, or else
// a build of its own in a temporary folder (never dist/, which a build beside may be writing).
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function ensureBuiltPage() {
  if (process.env.QUILLMERE_E2E_DIST) return;
  const dist = join(mkdtempSync(join(tmpdir(), 'quillmere-bench-')), 'dist');
  execFileSync('npx', ['vite', 'build', '--logLevel', 'error', '--outDir', dist, '--emptyOutDir'], {
    stdio: 'inherit',
  });
  process.env.QUILLMERE_E2E_DIST = dist;
}
