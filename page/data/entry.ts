// The entry document stored in Dictionary.json, as the views read it. The documents are
// untrusted JSON: every optional field may also be null, and views test optional values with
// isPresent rather than by truthiness of their own.

export interface SubSense {
  type?: string | null;
  explain: string;
  examples?: string[] | null;
}

export interface Sense {
  type?: string | null;
  explain: string;
  examples?: string[] | null;
  subcontent?: SubSense[] | null;
}

/** Senses that share one number; groups are numbered from 1 within each block. */
export type SenseGroup = Sense[];

export interface Header {
  character: string;
  pronunciation: string;
  radical?: string | null;
  strokes?: number | string | null;
  struct?: string | null;
  variant?: string | null;
}

/** One reading of the headword. */
export interface Block {
  header: Header;
  content: SenseGroup[];
}

export interface Entry {
  /** The headword, always taken from the row. */
  character: string;
  blocks?: Block[] | null;
  /** Words written with "～" standing for the headword. */
  prefix?: string[] | null;
  related?: string[] | null;
  link?: string | null;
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
