// The layout of dict.db, in one place: the builder writes the file from these statements
// (tools/dict), the page reads it by them, and the test dictionary (page/tests/fixtures) is made
// from them. Plain strings only: this module runs in the page as well as in node. The builder
// compiles it, and the page's statements its tests run, for node, whose module resolution needs
// the extension: those files of page/data name their imports with it.
//
// Two tables are what the page reads: Dictionary (one row per headword and source, `json` its entry
// document) and Explain (the definition texts for the reverse look-up, in the order it lists
// them). Sources and About record where the data came from and under which licences. The two
// indexes on top are optional for the page: each carries a state row that triggers delete on any
// change of the table it indexes, and the page uses an index only while its readiness test holds.

/** The tables, as a fresh file gets them before its rows are written. */
export const TABLES_SQL = `
CREATE TABLE Dictionary (id INTEGER PRIMARY KEY, character TEXT NOT NULL, json TEXT);
CREATE TABLE Explain (id INTEGER PRIMARY KEY, dictionary_id INTEGER NOT NULL REFERENCES Dictionary (id),
                      explain TEXT NOT NULL);
CREATE TABLE Sources (name TEXT PRIMARY KEY, version TEXT NOT NULL, licence TEXT NOT NULL,
                      origin TEXT NOT NULL, gives TEXT NOT NULL, used INTEGER NOT NULL);
CREATE TABLE About (key TEXT PRIMARY KEY, value TEXT NOT NULL);
`;

/**
 * The tables' own indexes, made once the rows are in: the exact look-up searches
 * Dictionary_character, and completion's plain scan reads it as a covering index.
 */
export const TABLE_INDEXES_SQL = `
CREATE INDEX Dictionary_character ON Dictionary (character);
CREATE INDEX Explain_dictionary_id ON Explain (dictionary_id);
`;

// The completion index: every distinct character of every headword, mapped to its Dictionary row
// and that row's headword, so that completion reads the few index rows holding a typed character
// instead of testing every headword with LIKE, and never reads the Dictionary rows themselves (a
// busy character's thousands of rows lie scattered through the file). ASCII letters are stored in
// lower case, because LIKE matches them in either case.
/** Adds (or rebuilds) the completion index: one transaction, run on a file holding Dictionary. */
export const HEADWORD_INDEX_SQL = `
BEGIN;
DROP TRIGGER IF EXISTS HeadwordChar_stale_insert;
DROP TRIGGER IF EXISTS HeadwordChar_stale_update;
DROP TRIGGER IF EXISTS HeadwordChar_stale_delete;
DROP TABLE IF EXISTS HeadwordChar;
DROP TABLE IF EXISTS HeadwordCharState;
CREATE TABLE HeadwordChar (char TEXT NOT NULL, row INTEGER NOT NULL, headword TEXT NOT NULL, PRIMARY KEY (char, row)) WITHOUT ROWID;
INSERT OR IGNORE INTO HeadwordChar (char, row, headword)
  WITH RECURSIVE split (row, char, rest, headword) AS (
    SELECT rowid, '', CAST(character AS TEXT), character FROM Dictionary WHERE character IS NOT NULL
    UNION ALL
    SELECT row, substr(rest, 1, 1), substr(rest, 2), headword FROM split WHERE rest <> ''
  )
  SELECT CASE WHEN char BETWEEN 'A' AND 'Z' THEN char(unicode(char) + 32) ELSE char END, row, headword
  FROM split WHERE char <> '';
CREATE TABLE HeadwordCharState (ready INTEGER NOT NULL);
INSERT INTO HeadwordCharState VALUES (1);
CREATE TRIGGER HeadwordChar_stale_insert AFTER INSERT ON Dictionary BEGIN DELETE FROM HeadwordCharState; END;
CREATE TRIGGER HeadwordChar_stale_update AFTER UPDATE ON Dictionary BEGIN DELETE FROM HeadwordCharState; END;
CREATE TRIGGER HeadwordChar_stale_delete AFTER DELETE ON Dictionary BEGIN DELETE FROM HeadwordCharState; END;
COMMIT;
`;

/**
 * An SQL condition: the completion index still matches Dictionary. Its state row is there and so
 * are the three triggers that remove it (recreating Dictionary drops them). Cheap enough for every
 * completion statement to test again as it runs.
 */
export const HEADWORD_INDEX_CURRENT =
  '(SELECT count(*) FROM HeadwordCharState) = 1' +
  " AND (SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'Dictionary'" +
  " AND name IN ('HeadwordChar_stale_insert', 'HeadwordChar_stale_update', 'HeadwordChar_stale_delete')) = 3";

/**
 * An SQL condition: the completion index is current, holds each row's headword and is not empty.
 * Asked once per open file; an error (no such table) means no index just as false does.
 */
export const HEADWORD_INDEX_READY =
  HEADWORD_INDEX_CURRENT +
  " AND (SELECT count(*) FROM pragma_table_info('HeadwordChar') WHERE name = 'headword') = 1" +
  ' AND EXISTS (SELECT 1 FROM HeadwordChar)';

// The reverse look-up index: for every Explain row, the distinct characters of its text, so that a
// reverse look-up reads the rows holding every character of a term instead of testing every
// definition with LIKE. It is a contentless FTS5 table that keeps only which rows hold a token
// (detail = none), about a tenth of the file. A character is written as its code point in
// lower-case hexadecimal, an ASCII word the tokenizer keeps whole whatever the character is, so
// no tokenizer's idea of letters and punctuation decides what can be found. ASCII letters are
// folded to lower case first, because LIKE matches them in either case. Rows are keyed by
// Explain.id, which VACUUM keeps. ExplainCharTerms lists the index's tokens, which tells an empty
// index from a full one. Dictionary rows are joined at query time, so changes there cannot make
// the index wrong.
/** Adds (or rebuilds) the reverse look-up index: one transaction, run on a file holding Explain. */
export const DEFINITION_INDEX_SQL = `
BEGIN;
DROP TRIGGER IF EXISTS ExplainChar_stale_insert;
DROP TRIGGER IF EXISTS ExplainChar_stale_update;
DROP TRIGGER IF EXISTS ExplainChar_stale_delete;
DROP TABLE IF EXISTS ExplainCharTerms;
DROP TABLE IF EXISTS ExplainChar;
DROP TABLE IF EXISTS ExplainCharState;
CREATE VIRTUAL TABLE ExplainChar USING fts5 (chars, content = '', detail = none, columnsize = 0, tokenize = 'ascii');
CREATE VIRTUAL TABLE ExplainCharTerms USING fts5vocab (ExplainChar, row);
CREATE TEMP TABLE ExplainCharAt (at INTEGER PRIMARY KEY);
INSERT INTO temp.ExplainCharAt (at)
  WITH RECURSIVE upto (at) AS (
    SELECT 1 UNION ALL
    SELECT at + 1 FROM upto WHERE at < (SELECT max(length(CAST(explain AS TEXT))) FROM Explain)
  )
  SELECT at FROM upto;
INSERT INTO ExplainChar (rowid, chars)
  SELECT id, group_concat(DISTINCT printf('%x', CASE WHEN char BETWEEN 'A' AND 'Z' THEN unicode(char) + 32 ELSE unicode(char) END))
  FROM (
    SELECT id, substr(text, at, 1) AS char
    FROM (SELECT id, CAST(explain AS TEXT) AS text FROM Explain)
    JOIN temp.ExplainCharAt ON at <= length(text)
  )
  GROUP BY id;
DROP TABLE temp.ExplainCharAt;
INSERT INTO ExplainChar (ExplainChar) VALUES ('optimize');
CREATE TABLE ExplainCharState (ready INTEGER NOT NULL);
INSERT INTO ExplainCharState VALUES (1);
CREATE TRIGGER ExplainChar_stale_insert AFTER INSERT ON Explain BEGIN DELETE FROM ExplainCharState; END;
CREATE TRIGGER ExplainChar_stale_update AFTER UPDATE ON Explain BEGIN DELETE FROM ExplainCharState; END;
CREATE TRIGGER ExplainChar_stale_delete AFTER DELETE ON Explain BEGIN DELETE FROM ExplainCharState; END;
COMMIT;
`;

/**
 * An SQL condition: the reverse look-up index matches the definitions now. The state row is there,
 * the three triggers still exist (recreating Explain drops them) and the index holds tokens. Each
 * indexed statement tests it again as it runs; an error (no such table, a SQLite without FTS5)
 * means no index.
 */
export const DEFINITION_INDEX_READY =
  '(SELECT count(*) FROM ExplainCharState) = 1' +
  " AND (SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'Explain'" +
  " AND name IN ('ExplainChar_stale_insert', 'ExplainChar_stale_update', 'ExplainChar_stale_delete')) = 3" +
  ' AND EXISTS (SELECT 1 FROM ExplainCharTerms)';
