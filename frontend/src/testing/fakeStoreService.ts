// An in-memory settings store service with the native service's answers, for tests.
import { installFakeNative, type FakeNative } from './fakeNative';

export interface FakeStoreService {
  native: FakeNative;
  /** The service's memory for "store.json". */
  values: Record<string, unknown>;
  /** What the last save wrote, or undefined before the first. */
  saved: Record<string, unknown> | undefined;
  /** Lets the load answer; until then it is pending. */
  releaseLoad(): void;
  failing: Partial<Record<'load' | 'get' | 'set' | 'save', string>>;
}

export function installFakeStoreService(
  initial: Record<string, unknown> = {},
  { holdLoad = false } = {},
): FakeStoreService {
  let release: () => void = () => {};
  const loadGate = holdLoad ? new Promise<void>((r) => (release = r)) : Promise.resolve();
  const service: FakeStoreService = {
    native: installFakeNative(),
    values: structuredClone(initial),
    saved: undefined,
    releaseLoad: () => release(),
    failing: {},
  };
  const fail = (op: keyof FakeStoreService['failing']) => {
    if (service.failing[op]) throw service.failing[op];
  };
  service.native
    .on('plugin:store|load', async () => {
      await loadGate;
      fail('load');
      return 1;
    })
    .on('plugin:store|get', ({ key }) => {
      fail('get');
      const k = String(key);
      return k in service.values ? [service.values[k], true] : [null, false];
    })
    .on('plugin:store|set', ({ key, value }) => {
      fail('set');
      service.values[String(key)] = value;
    })
    .on('plugin:store|save', () => {
      fail('save');
      service.saved = structuredClone(service.values);
    });
  return service;
}
