import { invoke } from './invoke';

export async function open(path: string): Promise<void> {
  await invoke('plugin:shell|open', { path });
}
