// The entry document stored in Dictionary.json, and the entry the views receive: the document
// with `character` set from the row. Both the page and the dictionary builder use these types.
// An optional key that is missing means the value is absent; the page's reader (readEntry.ts)
// brings any stored document into this shape.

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

export interface Entry extends EntryDocument {
  /** The headword, always taken from the row. */
  character: string;
}

/** One result of a reverse look-up: a headword and one of its definitions. */
export interface DefinitionMatch {
  character: string;
  explain: string;
}

/**
 * Whether an optional value counts as given: missing, null, false, 0 and "" are absent; any list,
 * even an empty one, is present.
 */
export function isPresent(value: unknown): boolean {
  if (Array.isArray(value)) return true;
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== '';
}
