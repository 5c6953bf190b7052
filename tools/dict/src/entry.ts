// The builder's view of the entry document: the stored shape (entryDocument.ts, shared with the
// page) narrowed to what the builder always writes, and the helpers that go with it.

import type * as Stored from './entryDocument.js';

export type { SubSense, Sense, SenseGroup } from './entryDocument.js';

// What the builder always writes: both parts of every block, and a stroke count as a number.
export type Header = Stored.Header & { strokes?: number };
export type Block = { header: Header; content: Stored.SenseGroup[] };
export type Entry = Omit<Stored.EntryDocument, 'blocks'> & { blocks?: Block[] };

/** Sense types naming where a definition comes from. */
export const SenseType = {
  english: '英譯',
  shuowen: '說文',
  xuesheng: '學生字典',
  kangxi: '康熙',
  quotations: '書證',
  /** A source's reading note, shown only where a character has no sense otherwise. */
  reading: '音',
  /** What Unihan says of a character no source defines: its variants, where it is printed. */
  unihan: 'Unihan',
  /** An editor's note of the 康熙 edition (案…), after the sense it corrects. */
  note: '案',
  /** 學生字典's note on the shape of the character (［解字］), the last group of its block. */
  shape: '解字',
  /** The Middle Chinese reading of a block: 反切, initial, rhyme and tone, from 廣韻. */
  guangyun: '廣韻',
} as const;

// Notes on the text or on the shape of the character define nothing either (nor count as a
// first sense in the order of the Explain rows).
export const notDefinitions = new Set<string>([
  SenseType.quotations,
  SenseType.reading,
  SenseType.unihan,
  SenseType.note,
  SenseType.shape,
  SenseType.guangyun,
]);

/** A definition in Chinese: not English, and not a quotation list or a note that defines nothing. */
export const isChineseDefinition = (s: { type?: string }) =>
  s.type !== SenseType.english && !notDefinitions.has((s.type ?? '').split('·')[0]);

/** Definition texts of an entry for the Explain table: every sense and sub-sense, once each. */
export function explainTexts(entry: Entry): string[] {
  const seen = new Set<string>();
  for (const block of entry.blocks ?? []) {
    for (const group of block.content) {
      for (const sense of group) {
        // Quotations, reading notes and what Unihan says of an undefined character define nothing.
        if (notDefinitions.has((sense.type ?? '').split('·')[0])) continue;
        seen.add(sense.explain);
        for (const sub of sense.subcontent ?? [])
          if (!notDefinitions.has(sub.type ?? '')) seen.add(sub.explain);
      }
    }
  }
  seen.delete('');
  return [...seen];
}
