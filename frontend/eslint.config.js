import js from '@eslint/js';
import globals from 'globals';
import { defineConfig } from 'eslint/config';
import tseslint from 'typescript-eslint';

// The page's folders sit one level below src/, and the patterns below rely on that: from a
// folder, another folder is "../name"; from src/ itself it is "./name".

const THROUGH_INDEX = 'Import another page folder only through its index.ts.';

const fromFolder = { regex: '^\\.\\./[^/]+/', message: THROUGH_INDEX };
const fromSrc = { regex: '^\\./[^/]+/', message: THROUGH_INDEX };
const fromBench = { regex: '^\\.\\./src/[^/]+/', message: THROUGH_INDEX };

const pipelineAlone = {
  regex: '^\\.\\.(/|$)',
  message: 'pipeline/ imports no other page folder, so that it can run off the page.',
};

const testDoublesInTests = {
  regex: '(^|/)testing$',
  message: 'The test doubles in testing/ are for tests only.',
};

// host/ hands these to the test doubles, which stand in for the native side.
const nativeSideOnly = (host) => ({
  name: host,
  importNames: ['deliverEvent', 'setTransport'],
  message: 'Only host/ and the test doubles in testing/ act as the native side.',
});

const imports = (patterns, paths = []) => ({
  'no-restricted-imports': ['error', { patterns, paths }],
});

const TESTS = ['src/**/*.test.{ts,tsx}'];

export default defineConfig(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  // Browser tests and benches run in Node and hand functions to the page.
  { languageOptions: { globals: { ...globals.browser, ...globals.node } } },
  {
    // A parameter that a stub does not use yet keeps its place when its name starts with "_".
    rules: { '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }] },
  },

  // Folder boundaries. Where several entries match a file, the last one holds.
  {
    files: ['src/*.{ts,tsx}'],
    rules: imports([fromSrc, testDoublesInTests], [nativeSideOnly('./host')]),
  },
  {
    files: ['src/*/**'],
    rules: imports([fromFolder, testDoublesInTests], [nativeSideOnly('../host')]),
  },
  { files: TESTS, rules: imports([fromFolder], [nativeSideOnly('../host')]) },
  { files: ['src/host/**'], ignores: TESTS, rules: imports([fromFolder, testDoublesInTests]) },
  { files: ['src/host/**/*.test.{ts,tsx}', 'src/testing/**'], rules: imports([fromFolder]) },
  { files: ['src/pipeline/**'], rules: imports([pipelineAlone]) },
  { files: ['bench/**'], rules: imports([fromBench]) },

  // Only host/ reaches the web view's message handler and the host's event entry point.
  {
    files: ['src/**'],
    ignores: ['src/host/**'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: 'Identifier[name=/^(webkit|__QUILLMERE_EVENT__)$/]',
          message: 'Only host/ talks to the native side.',
        },
      ],
    },
  },
);
