// The reverse look-up index: for every Explain row, the distinct characters of its text, so that a
// reverse look-up reads the rows holding every character of a term instead of testing every
// definition with LIKE. It is a contentless FTS5 table that keeps only which rows hold a token
// (detail = none), about a tenth of the file. A character is written as its code point in
// lower-case hexadecimal, an ASCII word the tokenizer keeps whole whatever the character is, so
// no tokenizer's idea of letters and punctuation decides what can be found. ASCII letters are
// folded to lower case first, because LIKE matches them in either case. Rows are keyed by
// Explain.id, which VACUUM keeps. ExplainCharTerms lists the index's tokens, which tells an empty
// index from a full one. The page uses the index only while ExplainCharState holds its row:
// triggers empty that table on any change of Explain, and a dictionary written without the
// index, or whose Explain was recreated (which drops the triggers), is searched the plain way.
// Dictionary rows are joined at query time, so changes there cannot make the index wrong.
import Database from 'better-sqlite3';

// Kept as one SQL text: page/tests/fixtures/make_dict_sql.py copies it into the test dictionary.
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

/** Adds (or rebuilds) the reverse look-up index of the dictionary file. */
export function writeDefinitionIndex(file: string): void {
  const db = new Database(file);
  try {
    db.exec(DEFINITION_INDEX_SQL);
    // Building the index merges its segments as it goes, which leaves about 7 MB of free pages.
    db.exec('VACUUM');
  } finally {
    db.close();
  }
}
