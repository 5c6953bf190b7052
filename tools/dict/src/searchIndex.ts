// The completion index: every distinct character of every headword, mapped to its Dictionary row
// and that row's headword, so that completion reads the few index rows holding a typed character
// instead of testing every headword with LIKE, and never reads the Dictionary rows themselves
// (a busy character's thousands of rows lie scattered through the file). ASCII letters are stored in lower case, because LIKE matches them in either
// case. The page uses the index only while HeadwordCharState holds its row: triggers empty that
// table on any change of Dictionary, and a dictionary written without the index, or whose
// Dictionary was recreated (which drops the triggers), is searched the plain way.
import Database from 'better-sqlite3';

// Kept as one SQL text: page/tests/fixtures/make_dict_sql.py copies it into the test dictionary.
export const SEARCH_INDEX_SQL = `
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

/** Adds (or rebuilds) the completion index of the dictionary file. */
export function writeSearchIndex(file: string): void {
  const db = new Database(file);
  try {
    db.exec(SEARCH_INDEX_SQL);
  } finally {
    db.close();
  }
}
