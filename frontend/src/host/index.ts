export { invoke } from './invoke';
export { listen, type BridgeEvent, type EventHandler, type Unlisten } from './event';
export { onFileDrop, type FileDropPayload, type DropPosition } from './window';
export { Store, type StoreOptions } from './store';
export { open } from './shell';
export { openUrl } from './opener';
export { convertFileSrc } from './local_file';
export { setTransport, type Transport, type BridgeMessage } from './transport';
