// The entry document stored in Dictionary.json: the one definition of its shape, read by the
// page (page/data/entry.ts) and written by this builder (entry.ts narrows it to what the builder
// always writes). An optional key that is missing means the value is absent. Types only: the
// page's bundle takes this file as it is.

export interface SubSense {
  type?: string;
  explain: string;
  examples?: string[];
}

export interface Sense {
  type?: string;
  explain: string;
  examples?: string[];
  /** Finer senses; a sub-sense has none of its own. */
  subcontent?: SubSense[];
}

/** Senses that share one number; groups are numbered from 1 within each block. */
export type SenseGroup = Sense[];

export interface Header {
  character: string;
  pronunciation: string;
  radical?: string;
  strokes?: number | string;
  struct?: string;
  variant?: string;
}

/** One reading of the headword. The documents always carry both parts. */
export interface Block {
  header?: Header;
  content?: SenseGroup[];
}

/** The JSON object stored in Dictionary.json. */
export interface EntryDocument {
  blocks?: Block[];
  /** Words written with "～" standing for the headword. */
  prefix?: string[];
  related?: string[];
  link?: string;
}
