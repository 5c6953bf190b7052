// The three read operations of the views. User text reaches SQL only as bound values; each
// operation is one select on the page's dictionary handle.
import { markLatest } from './latestMark';
import { toSimplified, toTraditional } from './convert';
import type { JsonValue } from './channel';
import { definitionRows } from './definitionIndex';
import { dictionary } from './dictionaryDb';
import type { DefinitionMatch, Entry } from './entry';
import { headwordRows } from './headwordIndex';
import { readEntry } from './readEntry';

// The bridge hands over whatever the column holds (a BLOB as its bytes); the page reads text,
// and NULL as the empty text.
function text(value: JsonValue | undefined): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  if (Array.isArray(value)) return new TextDecoder().decode(Uint8Array.from(value, Number));
  return String(value);
}

// A NULL document is an entry without any field.
function parseEntry(character: string, json: JsonValue | undefined): Entry {
  if (json === null || json === undefined) return { character };
  return readEntry(character, JSON.parse(text(json)));
}

/**
 * Every entry whose headword is the word, its simplified or its traditional form, in the order of
 * the rows' keys. The index alone would give them by headword (乐 before 樂), and a look-up would
 * open on the row that only links to the other; the builder writes the row with the content first.
 * Fails as a whole when one of the documents is not valid JSON.
 */
export async function findEntries(word: string): Promise<Entry[]> {
  const rows = await dictionary().select(
    'SELECT json, character FROM Dictionary WHERE character IN (?, ?, ?) ORDER BY id',
    [toSimplified(word), toTraditional(word), word],
  );
  const entries = rows.map((row) => parseEntry(text(row.character), row.json));
  // Where a look-up's time goes: the answer read, before the view renders it (profiles, benches).
  markLatest('yanhai:entries-read');
  return entries;
}

/** Every headword containing the text's simplified or traditional form, once per row. */
export async function suggestHeadwords(input: string): Promise<string[]> {
  const words = await headwordRows(dictionary(), [toSimplified(input), toTraditional(input)]);
  markLatest('yanhai:proposals-read');
  return words;
}

/**
 * Every (headword, definition) pair whose definition contains at least one of the terms, or the
 * first `limit` of them. A NULL definition counts as the empty text, which only the empty term is
 * contained in.
 */
export async function searchDefinitions(
  terms: string[],
  limit?: number,
): Promise<DefinitionMatch[]> {
  if (terms.length === 0) return [];
  const rows = await definitionRows(dictionary(), terms, limit);
  return rows.map((row) => ({ character: text(row.character), explain: text(row.explain) }));
}
