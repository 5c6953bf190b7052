// The entry document stored in Dictionary.json, as the page reads it. Optional keys are simply left
// out when there is nothing to say, so that the page's presence rule never sees empty strings.

export interface SubSense {
  type?: string;
  explain: string;
  examples?: string[];
}

export interface Sense {
  type?: string;
  explain: string;
  examples?: string[];
  subcontent?: SubSense[];
}

export type SenseGroup = Sense[];

export interface Header {
  character: string;
  pronunciation: string;
  radical?: string;
  strokes?: number;
  struct?: string;
  variant?: string;
}

export interface Block {
  header: Header;
  content: SenseGroup[];
}

export interface Entry {
  blocks?: Block[];
  prefix?: string[];
  related?: string[];
  link?: string;
}

/** Sense types naming where a definition comes from. */
export const SenseType = {
  english: '英譯',
  shuowen: '說文',
  xuesheng: '學生字典',
  kangxi: '康熙',
  quotations: '書證',
} as const;

/** Definition texts of an entry for the Explain table: every sense and sub-sense, once each. */
export function explainTexts(entry: Entry): string[] {
  const seen = new Set<string>();
  for (const block of entry.blocks ?? []) {
    for (const group of block.content) {
      for (const sense of group) {
        if (sense.type === SenseType.quotations) continue;
        seen.add(sense.explain);
        for (const sub of sense.subcontent ?? []) seen.add(sub.explain);
      }
    }
  }
  seen.delete('');
  return [...seen];
}
