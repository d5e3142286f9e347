import { expect, it } from 'vitest';
import { productVersion, readProductVersion } from './vite.config';

it.each([
  ['project(quillmere VERSION 1.0.5 LANGUAGES C CXX ASM)', '1.0.5'],
  ['cmake_minimum_required(VERSION 3.25)\nproject(\n  quillmere\n  VERSION 2.10.0\n)', '2.10.0'],
])('reads the version of %j', (text, version) => {
  expect(productVersion(text)).toBe(version);
});

it.each([
  ['no project line', 'cmake_minimum_required(VERSION 3.25)'],
  ['a project without a version', 'project(quillmere LANGUAGES CXX)'],
  ['another project', 'project(other VERSION 1.0.0)'],
])('fails the build for %s', (_, text) => {
  expect(() => productVersion(text)).toThrow('project(quillmere VERSION');
});

it('the page is built with the version of the repository', () => {
  expect(__APP_VERSION__).toBe(readProductVersion());
});
