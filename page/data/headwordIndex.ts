// Completion statements. The plain statement tests every headword with LIKE; when the dictionary
// carries the builder's completion index (HeadwordChar, which also holds each row's headword), the
// candidates are first narrowed to the rows holding the pattern's literal characters, and the same
// LIKE test runs on those only, so both give the same rows.
//
// Either way the matching headwords come back as one row holding them as a JSON array, in the
// order their rows come: a one-character text matches thousands of rows, and as many row objects
// made the reply two to three times longer, to send, to carry into the page and to read there.
import type { BridgeRow, DatabaseHandle, Statement } from './DatabaseHandle.ts';
import { HEADWORD_INDEX_CURRENT, HEADWORD_INDEX_READY } from './dictSchema.ts';

/** LIKE's wildcards: they stand for characters, so they narrow nothing. */
const WILDCARDS = new Set(['%', '_']);
/** Characters of one pattern looked up in the index; LIKE still checks the rest. */
const MAX_INDEXED = 4;

const indexReady = new WeakMap<DatabaseHandle, Promise<boolean>>();
/** The settled answers of `indexReady`, so that a keystroke's query leaves without a wait. */
const indexKnown = new WeakMap<DatabaseHandle, boolean>();

/**
 * Whether the completion index of `db` matches its headwords: the state row is there (triggers
 * remove it on any change of Dictionary), the three triggers still exist (recreating Dictionary
 * drops them) and the index is not empty. Asked once per handle; any failure means no index.
 */
export function hasHeadwordIndex(db: DatabaseHandle): Promise<boolean> {
  let ready = indexReady.get(db);
  if (!ready) {
    ready = db
      .select(`SELECT ${HEADWORD_INDEX_READY} AS ready`)
      .then(
        (rows) => rows[0]?.ready === 1,
        () => false,
      )
      .then((known) => {
        indexKnown.set(db, known);
        return known;
      });
    indexReady.set(db, ready);
  }
  return ready;
}

/** The distinct literal characters of a LIKE pattern's text, ASCII letters folded as LIKE does. */
function literalCharacters(text: string): string[] {
  const chars = new Set<string>();
  for (const c of text) {
    if (!WILDCARDS.has(c)) chars.add(c >= 'A' && c <= 'Z' ? c.toLowerCase() : c);
  }
  return [...chars].slice(0, MAX_INDEXED);
}

/** Rows of Dictionary whose `character` contains one of the (one or two distinct) texts. */
export function plainHeadwordStatement(texts: readonly string[]): Statement {
  const tests = texts.map(() => 'character LIKE ?').join(' OR ');
  return {
    sql: asOneRow(`SELECT character FROM Dictionary WHERE ${tests}`),
    values: texts.map((t) => `%${t}%`),
  };
}

/**
 * The headwords that `select` yields, in its order, as one row whose `headwords` is their JSON
 * array. A subquery with ORDER BY is never merged into an aggregate query, so the array keeps
 * that order.
 */
function asOneRow(select: string): string {
  return `SELECT json_group_array(character) AS headwords FROM (${select})`;
}

/** The headwords of a completion statement's answer, in its order. */
export function headwordsOf(rows: readonly BridgeRow[]): string[] {
  const array = rows[0]?.headwords;
  if (rows.length !== 1 || typeof array !== 'string')
    throw new Error('a completion answer is one row holding its headwords');
  const words: unknown = JSON.parse(array);
  if (!Array.isArray(words)) throw new Error('a completion answer holds an array of headwords');
  // A headword SQLite holds as a number is still proposed as its text.
  return words.map(String);
}

/**
 * The same rows through the completion index, or undefined when a text has no literal character
 * (all wildcards): such a text may match any headword, and the index cannot narrow it.
 */
export function indexedHeadwordStatement(texts: readonly string[]): Statement | undefined {
  const perText = texts.map(literalCharacters);
  if (perText.some((chars) => chars.length === 0)) return undefined;
  // A row holding text t holds every literal character of t: the index rows of t's first
  // character whose row also holds the others; united over the texts. They come back in row
  // order, as a scan of Dictionary gives them: one text's rows in the order its index key holds
  // them, several texts' rows sorted once united.
  const candidates = perText.map(
    ([, ...others]) =>
      'SELECT row, headword FROM HeadwordChar WHERE char = ?' +
      (others.length
        ? ' AND row IN (' +
          others.map(() => 'SELECT row FROM HeadwordChar WHERE char = ?').join(' INTERSECT ') +
          ')'
        : ''),
  );
  const patterns = texts.map((t) => `%${t}%`);
  const tests = (column: string) => texts.map(() => `${column} LIKE ?`).join(' OR ');
  const indexed =
    candidates.length === 1
      ? `${candidates[0]} AND (${tests('headword')}) ORDER BY row`
      : `SELECT row, headword FROM (${candidates.join(' UNION ')}) WHERE ${tests('headword')} ORDER BY row`;
  // The index was current when the page started; should Dictionary change or go while it runs,
  // the statement sees it and takes the plain way (and fails as that way fails). Only the way
  // taken is run.
  return {
    sql:
      `SELECT CASE WHEN ${HEADWORD_INDEX_CURRENT}` +
      ` THEN (SELECT json_group_array(headword) FROM (${indexed}))` +
      ` ELSE (${asOneRow(`SELECT character FROM Dictionary WHERE ${tests('character')} ORDER BY rowid`)})` +
      ' END AS headwords',
    values: [...perText.flat(), ...patterns, ...patterns],
  };
}

function chosenRows(db: DatabaseHandle, texts: string[], indexed: boolean): Promise<string[]> {
  const { sql, values } =
    (indexed && indexedHeadwordStatement(texts)) || plainHeadwordStatement(texts);
  return db.select(sql, values).then(headwordsOf);
}

/**
 * Headwords containing one of the texts, once per row: through the index when the file has a
 * valid one.
 * Once that is known, the statement is sent before this returns, so the host works on it while
 * the page redraws the keystroke.
 */
export function headwordRows(db: DatabaseHandle, texts: string[]): Promise<string[]> {
  const distinct = [...new Set(texts)];
  const known = indexKnown.get(db);
  if (known !== undefined) return chosenRows(db, distinct, known);
  return hasHeadwordIndex(db).then((indexed) => chosenRows(db, distinct, indexed));
}
