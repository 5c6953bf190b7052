// Reverse look-up statements. The plain statement tests every definition with LIKE; when the
// dictionary carries the builder's reverse look-up index (ExplainChar), the candidates are first
// narrowed to the definitions holding every literal character of some term, and the same LIKE
// test runs on those only. Both read Explain in the order of its key, so they give the same rows
// in the same order.
import type { BridgeRow, DatabaseHandle, Statement } from './DatabaseHandle.ts';
import { DEFINITION_INDEX_READY } from './dictSchema.ts';

/** LIKE's wildcards: they stand for characters, so they narrow nothing. */
const WILDCARDS = new Set(['%', '_']);
/** Characters of one term looked up in the index; LIKE still checks the rest. */
const MAX_INDEXED = 4;

// A definition as both statements test and return it: never NULL, always text.
const PAIRS =
  "SELECT Dictionary.character AS character, CAST(ifnull(Explain.explain, '') AS TEXT) AS explain" +
  ' FROM Dictionary JOIN Explain ON Dictionary.id = Explain.dictionary_id';

const indexReady = new WeakMap<DatabaseHandle, Promise<boolean>>();

/**
 * Whether `db` carries a usable reverse look-up index. Asked once per handle; any failure, such
 * as a SQLite without FTS5, means no index.
 */
export function hasDefinitionIndex(db: DatabaseHandle): Promise<boolean> {
  let ready = indexReady.get(db);
  if (!ready) {
    ready = db.select(`SELECT ${DEFINITION_INDEX_READY} AS ready`).then(
      (rows) => rows[0]?.ready === 1,
      () => false,
    );
    indexReady.set(db, ready);
  }
  return ready;
}

/**
 * The index's token for one character: its code point in lower-case hexadecimal, ASCII letters
 * folded as LIKE folds them. A lone surrogate or NUL has no token: neither reaches SQLite as the
 * character it is in the page.
 */
function token(char: string): string | undefined {
  const code = char.codePointAt(0) ?? 0;
  if (code === 0 || (code >= 0xd800 && code <= 0xdfff)) return undefined;
  return (char >= 'A' && char <= 'Z' ? code + 32 : code).toString(16);
}

/** The tokens of a term's distinct literal characters, or undefined when it cannot be narrowed. */
function termTokens(term: string): string[] | undefined {
  const tokens = new Set<string>();
  for (const char of term) {
    if (WILDCARDS.has(char)) continue;
    const t = token(char);
    if (t === undefined) return undefined;
    tokens.add(t);
  }
  return tokens.size > 0 ? [...tokens].slice(0, MAX_INDEXED) : undefined;
}

const likeTests = (terms: readonly string[]) => terms.map(() => 'explain LIKE ?').join(' OR ');
const patterns = (terms: readonly string[]) => terms.map((term) => `%${term}%`);

/** Every pair of headword and definition whose definition contains one of the terms. */
export function plainDefinitionStatement(terms: readonly string[]): Statement {
  return {
    sql: `SELECT character, explain FROM (${PAIRS}) WHERE ${likeTests(terms)}`,
    values: patterns(terms),
  };
}

/**
 * The same pairs through the index, or undefined when a term has no literal character (empty, or
 * all wildcards) or one the index cannot hold: such a term may match any definition. The
 * statement checks the index again as it runs and takes the plain way when the index went stale
 * after the page looked at it; each of its two halves is cut short by its one-row guard.
 */
export function indexedDefinitionStatement(terms: readonly string[]): Statement | undefined {
  const perTerm = terms.map(termTokens);
  if (perTerm.some((tokens) => tokens === undefined)) return undefined;
  // A definition holding term t holds every literal character of t: one AND group per term, the
  // groups joined by OR. The match expression is a bound value like the patterns.
  const match = (perTerm as string[][])
    .map((tokens) => `(${tokens.map((t) => `"${t}"`).join(' AND ')})`)
    .join(' OR ');
  const candidates = 'Explain.id IN (SELECT rowid FROM ExplainChar WHERE ExplainChar MATCH ?)';
  return {
    sql:
      `SELECT character, explain FROM (SELECT 1 WHERE ${DEFINITION_INDEX_READY})` +
      ` CROSS JOIN (${PAIRS} WHERE ${candidates}) WHERE ${likeTests(terms)}` +
      ` UNION ALL SELECT character, explain FROM (SELECT 1 WHERE NOT (${DEFINITION_INDEX_READY}))` +
      ` CROSS JOIN (${PAIRS}) WHERE ${likeTests(terms)}`,
    values: [match, ...patterns(terms), ...patterns(terms)],
  };
}

/**
 * Pairs whose definition contains one of the terms, as the bridge returns them: through the
 * index when the file has a usable one. Should the indexed statement fail (the index or Explain's
 * key went away while the page ran), the plain statement answers, and its error is the one a
 * caller sees.
 */
export async function definitionRows(
  db: DatabaseHandle,
  terms: readonly string[],
  limit?: number,
): Promise<BridgeRow[]> {
  const distinct = [...new Set(terms)];
  // The first `limit` rows of the same statement are the first rows of its whole result: SQLite
  // stops stepping after them, and the plan, hence the order, is the same.
  const cut = limit === undefined ? '' : ` LIMIT ${Math.max(0, Math.floor(limit))}`;
  const indexed = (await hasDefinitionIndex(db)) && indexedDefinitionStatement(distinct);
  if (indexed) {
    try {
      return await db.select(indexed.sql + cut, indexed.values);
    } catch {
      indexReady.set(db, Promise.resolve(false));
    }
  }
  const plain = plainDefinitionStatement(distinct);
  return db.select(plain.sql + cut, plain.values);
}
