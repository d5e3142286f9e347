// The folder rules of eslint.config.js, tried on small made-up sources at the places they
// would stand: each broken rule must fail the lint, each allowed form must pass.
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';
import { beforeAll, describe, expect, it } from 'vitest';

const eslint = new ESLint({ cwd: fileURLToPath(new URL('.', import.meta.url)) });

const IMPORTS = 'no-restricted-imports';
const SYNTAX = 'no-restricted-syntax';

/** The folder rules that the source breaks (other rules, such as unused names, left out). */
async function problems(filePath: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath });
  return result.messages
    .map((message) => message.ruleId ?? message.message)
    .filter((rule) => rule !== '@typescript-eslint/no-unused-vars');
}

describe('page folder rules', () => {
  // The first lint loads the configuration and the parsers, which takes seconds on a busy machine.
  beforeAll(() => problems('src/a.ts', ''), 60_000);

  it.each<[string, string, string, string[]]>([
    [
      'a deep import into another folder',
      'src/view/a.ts',
      "import '../store/appStore';",
      [IMPORTS],
    ],
    ['a deep re-export', 'src/view/a.ts', "export { tabName } from '../store/tabs';", [IMPORTS]],
    ['a deep import from src/', 'src/a.tsx', "import './layout/TabBar';", [IMPORTS]],
    ['a deep import from a test', 'src/view/a.test.ts', "import '../store/appStore';", [IMPORTS]],
    [
      'a deep import from a bench',
      'bench/a.ts',
      "import '../src/pipeline/headingSlug';",
      [IMPORTS],
    ],
    ['the pipeline importing a folder', 'src/pipeline/a.ts', "import '../store';", [IMPORTS]],
    [
      'a pipeline test importing a folder',
      'src/pipeline/a.test.ts',
      "import '../testing';",
      [IMPORTS],
    ],
    ['page code importing test doubles', 'src/view/a.ts', "import '../testing';", [IMPORTS]],
    ['src/ importing test doubles', 'src/a.tsx', "import './testing';", [IMPORTS]],
    ['host code importing test doubles', 'src/host/a.ts', "import '../testing';", [IMPORTS]],
    [
      'page code replacing the transport',
      'src/view/a.ts',
      "import { setTransport } from '../host';",
      [IMPORTS],
    ],
    [
      'a test delivering events itself',
      'src/view/a.test.ts',
      "import { deliverEvent } from '../host';",
      [IMPORTS],
    ],
    [
      'page code posting to the web view',
      'src/view/a.ts',
      'globalThis.webkit = undefined;',
      [SYNTAX],
    ],
    [
      'a test calling the event entry',
      'src/view/a.test.ts',
      'globalThis.__QUILLMERE_EVENT__ = 1;',
      [SYNTAX],
    ],
    ['an import through an index', 'src/view/a.ts', "import { useAppStore } from '../store';", []],
    ['an import within the folder', 'src/pipeline/a.ts', "import './urlPolicy';", []],
    ['a test importing test doubles', 'src/view/a.test.ts', "import '../testing';", []],
    ['a host test importing test doubles', 'src/host/a.test.ts', "import '../testing';", []],
    [
      'a test double acting as the native side',
      'src/testing/a.ts',
      "import { setTransport } from '../host';",
      [],
    ],
    ['host code posting to the web view', 'src/host/a.ts', 'globalThis.webkit = undefined;', []],
  ])('%s: %s', async (_, filePath, code, expected) => {
    expect(await problems(filePath, code)).toEqual(expected);
  });
});
