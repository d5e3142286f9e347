export { NativeCommands, type OpenedFile } from './nativeCommands';
export { listen, type BridgeEvent, type EventHandler, type Unlisten } from './event';
export { onFileDrop, type FileDropPayload, type DropPosition } from './fileDrop';
export { Store, type StoreOptions } from './storeService';
export { open } from './shell';
export { openUrl } from './opener';
export { convertFileSrc } from './localFile';
// For the test doubles only: they stand in for the native side at the two ends of the bridge.
export { deliverEvent } from './event';
export { setTransport, type Transport, type BridgeMessage } from './transport';
