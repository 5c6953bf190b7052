import type { Entry, SenseGroup } from '../data/entry';

// The entry text's shortest line in CSS pixels (index.css: a sense's line is 24 px, an
// example's 20), so that the first pass fills the window even where no line wraps.
const LINE_PX = 20;

/**
 * About the window's height of entry text, counted in lines: a reading's heading, a sense, an
 * example and a sub-sense count one each (a wrapped line or a heading's height makes the cut
 * reach a little further down than the window). A result longer than this is drawn in two
 * passes: the first costs what the window shows, not a fixed length that a small window wastes.
 */
export function screenLines(): number {
  return Math.max(10, Math.ceil(window.innerHeight / LINE_PX));
}

function groupLines(group: SenseGroup): number {
  let lines = 0;
  for (const sense of group) {
    lines += 1 + (sense.examples?.length ?? 0);
    for (const sub of sense.subcontent ?? []) lines += 1 + (sub.examples?.length ?? 0);
  }
  return lines;
}

/**
 * The beginning of a result that fills about one screen: whole entries, blocks and sense groups
 * in their order, cut after the group that reaches `lines`; the entry that is cut loses its chip
 * rows, which come after its blocks. What it shows is the top of what the whole result shows.
 * Returns `entries` itself when the whole result fits.
 */
export function firstScreen(entries: readonly Entry[], lines = screenLines()): readonly Entry[] {
  let left = lines;
  for (let e = 0; e < entries.length; e++) {
    const blocks = entries[e].blocks ?? [];
    left -= 1;
    for (let b = 0; b < blocks.length; b++) {
      const groups = blocks[b].content ?? [];
      left -= 1;
      for (let g = 0; g < groups.length; g++) {
        left -= groupLines(groups[g]);
        if (left > 0) continue;
        const last = g === groups.length - 1 && b === blocks.length - 1;
        if (last && e === entries.length - 1) return entries;
        const cut: Entry = {
          character: entries[e].character,
          blocks: [...blocks.slice(0, b), { ...blocks[b], content: groups.slice(0, g + 1) }],
        };
        return [...entries.slice(0, e), cut];
      }
    }
  }
  return entries;
}
