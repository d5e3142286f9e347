// Key chords pressed through the X server's XTEST extension, as a user's keyboard would press
// them (see xkeys.c). The helper is compiled once per test run with the system's C compiler.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const SOURCE = fileURLToPath(new URL('./xkeys.c', import.meta.url));
let helper = null;

function compiled() {
  if (helper === null) {
    const folder = mkdtempSync(join(tmpdir(), 'quillmere-xkeys-'));
    process.once('exit', () => rmSync(folder, { recursive: true, force: true }));
    helper = join(folder, 'xkeys');
    execFileSync('cc', ['-O1', '-o', helper, SOURCE, '-lX11', '-ldl'], { stdio: 'inherit' });
  }
  return helper;
}

/**
 * Focuses the window of process `pid` and presses each chord, such as "Control_L+Shift_L+Tab"
 * (X key symbol names joined by "+").
 */
export function pressRealKeys(pid, ...chords) {
  execFileSync(compiled(), [String(pid), ...chords], { stdio: 'inherit' });
}
