// The product's version has one home: the project() line of the top CMakeLists.txt, which
// the native build also reads. The page gets it at build time as __APP_VERSION__.
import { readFileSync } from 'node:fs';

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
