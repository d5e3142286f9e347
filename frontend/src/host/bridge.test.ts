import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke } from './invoke';
import { listen } from './event';
import { onFileDrop } from './fileDrop';
import { Store } from './storeService';
import { convertFileSrc } from './localFile';
import { setTransport } from './transport';
import { installFakeNative } from '../testing';

afterEach(() => setTransport(null));

describe('invoke', () => {
  it('rejects with a string when the web view handler is absent', async () => {
    await expect(invoke('read_file', { path: 'a.md' })).rejects.toBeTypeOf('string');
  });

  it('posts {name, args} to the web view handler and unwraps the JSON reply', async () => {
    const postMessage = vi.fn(async () => '{"ok":true,"value":{"path":"a.md","content":"# A"}}');
    vi.stubGlobal('webkit', { messageHandlers: { quillmere: { postMessage } } });
    try {
      await expect(invoke('open_file_dialog')).resolves.toEqual({ path: 'a.md', content: '# A' });
      expect(postMessage).toHaveBeenCalledWith({ name: 'open_file_dialog', args: {} });
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('takes a text answer as the envelope object, its value unparsed', async () => {
    const text = '{"ok":false} \\u0041 "quoted"\n';
    setTransport(async () => ({ ok: true, value: text }));
    await expect(invoke('read_file', { path: 'a.md' })).resolves.toBe(text);
  });

  it.each([
    ['a failure reply', async () => '{"ok":false,"error":"No such file"}', 'No such file'],
    ['a rejected post', async () => Promise.reject(new Error('gone')), 'gone'],
    ['a reply that is not JSON', async () => 'nonsense', expect.any(String)],
  ])('turns %s into a plain string rejection', async (_, transport, message) => {
    setTransport(transport);
    const rejection = await invoke('read_file').catch((e: unknown) => e);
    expect(typeof rejection).toBe('string');
    expect(rejection).toEqual(message);
  });

  it('resolves null for a null value', async () => {
    setTransport(async () => '{"ok":true,"value":null}');
    await expect(invoke('unwatch_file')).resolves.toBeNull();
  });
});

describe('events', () => {
  it('subscribe through the event service and come only to the handlers the host names', async () => {
    const fake = installFakeNative();
    const seen: unknown[] = [];
    fake.emit('file-changed', 'early.md');
    const unlisten = await listen<string>('file-changed', (e) => seen.push(['one', e.payload]));
    await listen<string>('file-changed', (e) => seen.push(['two', e.payload]));
    expect(fake.calls).toEqual([
      { name: 'plugin:event|listen', args: { event: 'file-changed', handler: expect.any(Number) } },
      { name: 'plugin:event|listen', args: { event: 'file-changed', handler: expect.any(Number) } },
    ]);
    fake.emit('file-changed', 'a.md');
    fake.emit('file-association-open', 'other.md');
    unlisten();
    unlisten();
    fake.emit('file-changed', 'late.md');
    await Promise.resolve();
    expect(seen).toEqual([
      ['one', 'a.md'],
      ['two', 'a.md'],
      ['two', 'late.md'],
    ]);
    expect(fake.calls.slice(2)).toEqual([
      { name: 'plugin:event|unlisten', args: { event: 'file-changed', eventId: 1 } },
    ]);
    expect(fake.listening()).toEqual(['file-changed']);
  });

  it('ignore handler numbers of another event name or of no listener', async () => {
    const fake = installFakeNative();
    const seen: unknown[] = [];
    await listen<string>('file-changed', (e) => seen.push(e.payload));
    const handler = fake.calls[0].args.handler;
    const entry = (globalThis as { __QUILLMERE_EVENT__?: (...args: unknown[]) => void })
      .__QUILLMERE_EVENT__!;
    const calls = [
      ['drag-drop', 'x', [handler]],
      ['file-changed', 'y', [Number(handler) + 1000]],
      ['file-changed', 'z', undefined],
      ['file-changed', 'delivered', [handler]],
    ];
    for (const args of calls) entry(...args);
    expect(seen).toEqual(['delivered']);
  });

  it('a refused subscription rejects and keeps no handler', async () => {
    installFakeNative().on('plugin:event|listen', () => {
      throw 'Command plugin:event|listen not allowed';
    });
    await expect(listen('file-changed', () => {})).rejects.toBe(
      'Command plugin:event|listen not allowed',
    );
  });

  it('wraps drag-drop for file drops', async () => {
    const fake = installFakeNative();
    const seen: unknown[] = [];
    const unlisten = await onFileDrop((e) => seen.push(e.payload));
    const drop = { type: 'drop', paths: ['/x/a.md'], position: { x: 1, y: 2 } };
    fake.emit('drag-drop', drop);
    unlisten();
    expect(seen).toEqual([drop]);
  });
});

describe('Store', () => {
  it('speaks the store service protocol', async () => {
    const fake = installFakeNative()
      .on('plugin:store|load', () => 7)
      .on('plugin:store|get', (args) =>
        args.key === 'theme' ? [{ value: 'dark' }, true] : [null, false],
      )
      .on('plugin:store|set', () => null)
      .on('plugin:store|save', () => null);
    const store = await Store.load('store.json', { autoSave: false, defaults: {} });
    expect(await store.get('theme')).toEqual({ value: 'dark' });
    expect(await store.get('missing')).toBeUndefined();
    await store.set('fontSize', { value: 18 });
    await store.save();
    expect(fake.calls).toEqual([
      {
        name: 'plugin:store|load',
        args: { path: 'store.json', options: { autoSave: false, defaults: {} } },
      },
      { name: 'plugin:store|get', args: { rid: 7, key: 'theme' } },
      { name: 'plugin:store|get', args: { rid: 7, key: 'missing' } },
      { name: 'plugin:store|set', args: { rid: 7, key: 'fontSize', value: { value: 18 } } },
      { name: 'plugin:store|save', args: { rid: 7 } },
    ]);
  });
});

it('convertFileSrc encodes the whole path as one segment', () => {
  expect(convertFileSrc('C:\\docs\\a b.png')).toBe('quillmere://localfile/C%3A%5Cdocs%5Ca%20b.png');
  expect(convertFileSrc('/home/u/ä.png')).toBe('quillmere://localfile/%2Fhome%2Fu%2F%C3%A4.png');
});
