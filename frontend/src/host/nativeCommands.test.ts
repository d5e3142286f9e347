import { afterEach, expect, it } from 'vitest';
import { installFakeNative, type FakeNative } from '../testing';
import { NativeCommands } from './nativeCommands';

let native: FakeNative | undefined;
afterEach(() => native?.restore());

it.each([
  ['openFileDialog', [], 'open_file_dialog', {}],
  ['readFile', ['C:\\a.md'], 'read_file', { path: 'C:\\a.md' }],
  ['watchFile', ['/b.md'], 'watch_file', { path: '/b.md' }],
  ['unwatchFile', [], 'unwatch_file', {}],
  ['openDefaultAppsSettings', [], 'open_default_apps_settings', {}],
  ['getInitialFile', [], 'get_initial_file', {}],
] as const)('%s sends %s with exactly its arguments', async (method, args, name, sent) => {
  native = installFakeNative().on(name, () => ({ answered: name }));
  const call = NativeCommands[method] as (...a: readonly string[]) => Promise<unknown>;
  await expect(call(...args)).resolves.toEqual({ answered: name });
  expect(native.calls).toEqual([{ name, args: sent }]);
});

it('a command failure reaches the caller as exactly its message', async () => {
  native = installFakeNative().on('read_file', () => {
    throw 'Failed to read file: No such file or directory (os error 2)';
  });
  await expect(NativeCommands.readFile('/missing.md')).rejects.toBe(
    'Failed to read file: No such file or directory (os error 2)',
  );
});
