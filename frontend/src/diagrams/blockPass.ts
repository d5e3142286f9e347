import { claimBlocks, releaseClaims } from './claims';
import { blockTarget } from './sourceBlock';

/** The source blocks of one kind: the selectors of pending and unclaimed ones, and the claim. */
export interface BlockKind {
  pending: string;
  unclaimed: string;
  claimed: string;
}

/**
 * One pass over the container's source blocks of a kind: nothing is loaded when none is
 * pending; after the load, every unclaimed block is claimed at once, then each is drawn in
 * turn, checking `isCancelled` before each block. A stopping pass gives back what it holds.
 */
export async function runBlockPass<Library>(
  container: HTMLElement,
  kind: BlockKind,
  isCancelled: () => boolean,
  load: () => Promise<Library>,
  drawBlock: (library: Library, code: Element, target: Element, source: string) => Promise<void>,
): Promise<void> {
  if (isCancelled() || container.querySelector(kind.pending) === null) return;
  const library = await load();
  if (isCancelled()) return;
  const taken = claimBlocks(container, kind.unclaimed, kind.claimed, isCancelled);
  try {
    for (const code of taken) {
      if (isCancelled()) return;
      if (!code.isConnected) continue;
      const source = code.textContent ?? '';
      const target = blockTarget(code);
      if (!target.isConnected) continue;
      await drawBlock(library, code, target, source);
    }
  } finally {
    if (isCancelled()) releaseClaims(taken, kind.claimed, isCancelled);
  }
}
