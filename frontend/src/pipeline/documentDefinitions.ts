// The document-wide part of link reference definitions and footnote definitions: which block
// may use a label that another block defines, and what it is handed over for it.
//
// A label matters across blocks only when a block uses it (by the cheap look of
// referenceLabels.ts) and some other block may define it. Only the blocks that may define such
// a label are parsed for their exact definitions, and a block waits only for those of its own
// labels. The first definition of a label in document order wins, as in the whole text.
import type { BlockDefinitions, LinkDefinition } from './blockProcessor';
import { footnoteKey, labelKey, type LabelUse } from './referenceLabels';

export interface HandedOver {
  definitions: LinkDefinition[];
  footnotes: string[];
}

export const NOTHING_HANDED_OVER: HandedOver = { definitions: [], footnotes: [] };

/** For each loose label, the blocks that may define it, in document order. */
export function definingBlocks(labels: LabelUse[]): Map<string, number[]> {
  const blocks = new Map<string, number[]>();
  labels.forEach(({ defines }, index) => {
    for (const key of defines) {
      const list = blocks.get(key);
      if (list === undefined) blocks.set(key, [index]);
      else list.push(index);
    }
  });
  return blocks;
}

export interface Dependencies {
  /** The loose labels the block uses that other blocks may define. */
  keys: string[];
  /** The blocks that may define them, ascending: their exact definitions are needed. */
  blocks: number[];
}

/** What block `user` needs of other blocks' definitions. */
export function dependenciesOf(
  use: LabelUse,
  user: number,
  definers: Map<string, number[]>,
): Dependencies {
  const keys: string[] = [];
  const blocks = new Set<number>();
  for (const key of use.uses) {
    const list = definers.get(key);
    if (list === undefined || (list.length === 1 && list[0] === user)) continue;
    keys.push(key);
    for (const index of list) blocks.add(index);
  }
  return { keys, blocks: [...blocks].sort((a, b) => a - b) };
}

/**
 * What a block is handed over: for each of its `keys`, the winning definition of every label
 * with that loose form, and the footnotes of such labels. `read` gives the exact definitions of
 * the blocks that may define `key`, in document order.
 */
export function handOver(
  keys: string[],
  definers: Map<string, number[]>,
  read: (block: number) => BlockDefinitions,
): HandedOver {
  if (keys.length === 0) return NOTHING_HANDED_OVER;
  const definitions: LinkDefinition[] = [];
  const footnotes = new Set<string>();
  for (const key of keys) {
    const winners = new Set<string>();
    for (const block of definers.get(key) ?? []) {
      const exact = read(block);
      for (const definition of exact.links) {
        const id = definition.identifier.toUpperCase();
        if (winners.has(id) || labelKey(definition.identifier) !== key) continue;
        winners.add(id);
        definitions.push(definition);
      }
      for (const identifier of exact.footnotes) {
        if (footnoteKey(identifier) === key) footnotes.add(identifier);
      }
    }
  }
  if (definitions.length === 0 && footnotes.size === 0) return NOTHING_HANDED_OVER;
  // In one order whatever the order of the uses, so that the cache sees the same hand-over.
  definitions.sort((a, b) => compare(a.identifier, b.identifier));
  return { definitions, footnotes: [...footnotes].sort(compare) };
}

function compare(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}
