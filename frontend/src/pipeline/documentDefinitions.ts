// The document-wide part of link reference definitions and footnote definitions: which block
// may use a label that another block defines, and what it is handed over for it.
//
// A label matters across blocks only when a block uses it (by the cheap look of
// referenceLabels.ts) and some other block may define it. Only the blocks that may define such
// a label are parsed for their exact definitions; the first definition of a label in document
// order wins, as in the whole text.
import type { BlockDefinitions, LinkDefinition } from './blockProcessor';
import { footnoteKey, labelKey, type LabelUse } from './referenceLabels';

export interface HandedOver {
  definitions: LinkDefinition[];
  footnotes: string[];
}

const NOTHING: HandedOver = { definitions: [], footnotes: [] };

/** For each loose label, the blocks that may define it. */
function definingBlocks(labels: LabelUse[]): Map<string, number[]> {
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

function crossesBlocks(definers: number[] | undefined, user: number): definers is number[] {
  return definers !== undefined && (definers.length > 1 || definers[0] !== user);
}

/** The blocks whose exact definitions are needed: those that may define a label another block uses. */
export function blocksToRead(labels: LabelUse[]): boolean[] {
  const definers = definingBlocks(labels);
  const needed = labels.map(() => false);
  labels.forEach(({ uses }, user) => {
    for (const key of uses) {
      const list = definers.get(key);
      if (crossesBlocks(list, user)) for (const index of list) needed[index] = true;
    }
  });
  return needed;
}

/**
 * What each block is handed over: the winning definition of every label it may use that other
 * blocks may define, and the footnotes of such labels. `read` holds the exact definitions of
 * the blocks `blocksToRead` named.
 */
export function handOver(labels: LabelUse[], read: (BlockDefinitions | undefined)[]): HandedOver[] {
  const definers = definingBlocks(labels);
  const winners = new Map<string, LinkDefinition>();
  const linksByKey = new Map<string, LinkDefinition[]>();
  const footnotesByKey = new Map<string, Set<string>>();
  for (const definitions of read) {
    if (definitions === undefined) continue;
    for (const definition of definitions.links) {
      const id = definition.identifier.toUpperCase();
      if (winners.has(id)) continue;
      winners.set(id, definition);
      const key = labelKey(definition.identifier);
      const list = linksByKey.get(key);
      if (list === undefined) linksByKey.set(key, [definition]);
      else list.push(definition);
    }
    for (const identifier of definitions.footnotes) {
      const key = footnoteKey(identifier);
      const set = footnotesByKey.get(key);
      if (set === undefined) footnotesByKey.set(key, new Set([identifier]));
      else set.add(identifier);
    }
  }
  return labels.map(({ uses }, user) => {
    let handed: HandedOver | undefined;
    for (const key of uses) {
      if (!crossesBlocks(definers.get(key), user)) continue;
      const links = linksByKey.get(key);
      const footnotes = footnotesByKey.get(key);
      if (links === undefined && footnotes === undefined) continue;
      handed ??= { definitions: [], footnotes: [] };
      if (links !== undefined) handed.definitions.push(...links);
      if (footnotes !== undefined) handed.footnotes.push(...footnotes);
    }
    if (handed === undefined) return NOTHING;
    // In one order whatever the order of the uses, so that the cache sees the same hand-over.
    handed.definitions.sort((a, b) => compare(a.identifier, b.identifier));
    handed.footnotes.sort(compare);
    return handed;
  });
}

function compare(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}
