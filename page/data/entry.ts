// The entry the views receive: the stored document (its shape is defined once, beside the
// dictionary builder that writes it) with `character` set from the row. The page's reader
// (readEntry.ts) brings any stored document into this shape.
import type { EntryDocument } from '../../tools/dict/src/entryDocument';

export type {
  Block,
  EntryDocument,
  Header,
  Sense,
  SenseGroup,
  SubSense,
} from '../../tools/dict/src/entryDocument';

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
