export { installFakeNative, type FakeHandler, type FakeNative } from './fakeNative';
export { installFakeStoreService, type FakeStoreService } from './fakeStoreService';
export { installMarkdownRenderer, inThreadRenderer } from './fakeRenderer';
