import { listen, type EventHandler, type Unlisten } from './event';

export interface DropPosition {
  x: number;
  y: number;
}

export type FileDropPayload =
  | { type: 'enter'; paths: string[]; position: DropPosition }
  | { type: 'over'; position: DropPosition }
  | { type: 'drop'; paths: string[]; position: DropPosition }
  | { type: 'leave' };

/** Subscribes to the window's file-drop notifications (every phase of a drag). */
export function onFileDrop(handler: EventHandler<FileDropPayload>): Promise<Unlisten> {
  return listen<FileDropPayload>('drag-drop', handler);
}
