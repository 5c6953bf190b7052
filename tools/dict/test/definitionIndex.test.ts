// The reverse look-up index: the definitions it narrows a term to hold every definition that LIKE
// finds, on a small file and on the full dictionary for a sample of terms, and it is marked stale
// by any change of Explain.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import Database from 'better-sqlite3';
import { writeDefinitionIndex } from '../src/definitionIndex.js';
import { tempDir } from './support.js';

const full = process.env.DICT_FULL_DB;

/** The index's tokens for a term's literal characters: code points in hex, ASCII letters folded. */
function tokens(term: string): string[] {
  const chars = [...term].filter((c) => c !== '%' && c !== '_');
  return [
    ...new Set(
      chars.map((c) => (c >= 'A' && c <= 'Z' ? c.toLowerCase() : c).codePointAt(0)!.toString(16)),
    ),
  ];
}

/** Explain rows whose text contains `term`, by LIKE alone and through the index. */
function bothWays(db: Database.Database, term: string): [number[], number[]] {
  const pattern = `%${term}%`;
  const plain = db
    .prepare('SELECT id FROM Explain WHERE explain LIKE ?')
    .pluck()
    .all(pattern) as number[];
  const match = tokens(term)
    .map((t) => `"${t}"`)
    .join(' AND ');
  const indexed = db
    .prepare(
      'SELECT id FROM Explain WHERE id IN (SELECT rowid FROM ExplainChar WHERE ExplainChar MATCH ?)' +
        ' AND explain LIKE ?',
    )
    .pluck()
    .all(match, pattern) as number[];
  return [plain, indexed];
}

function ready(db: Database.Database): boolean {
  return (db.prepare('SELECT count(*) FROM ExplainCharState').pluck().get() as number) === 1;
}

describe('the reverse look-up index', () => {
  test('narrows to the rows LIKE finds and goes stale on any change of Explain', () => {
    const file = join(tempDir(), 'index.db');
    const db = new Database(file);
    db.exec(`
      CREATE TABLE Dictionary (id INTEGER PRIMARY KEY, character TEXT NOT NULL, json TEXT);
      CREATE TABLE Explain (id INTEGER PRIMARY KEY, dictionary_id INTEGER NOT NULL, explain TEXT NOT NULL);
      INSERT INTO Dictionary (character) VALUES ('一');`);
    const insert = db.prepare('INSERT INTO Explain (dictionary_id, explain) VALUES (1, ?)');
    for (const text of ['數名。', 'DNA的鏈', "它's 𠀀字", '一一一', '100%', '']) insert.run(text);
    db.close();
    writeDefinitionIndex(file);
    writeDefinitionIndex(file); // a second run rebuilds it in place

    const again = new Database(file);
    try {
      assert.ok(ready(again));
      for (const term of [
        '數',
        '數名',
        'dna',
        'Dna的',
        "'s",
        'S 𠀀',
        '𠀀',
        '一一',
        '0%',
        '名_',
        '二',
      ]) {
        const [plain, indexed] = bothWays(again, term);
        assert.deepEqual(indexed, plain, term);
      }
      for (const change of [
        "INSERT INTO Explain (dictionary_id, explain) VALUES (1, '二')",
        "UPDATE Explain SET explain = '三' WHERE id = 1",
        'DELETE FROM Explain WHERE id = 2',
      ]) {
        again.exec('DELETE FROM ExplainCharState; INSERT INTO ExplainCharState VALUES (1)');
        assert.ok(ready(again));
        again.exec(change);
        assert.ok(!ready(again), change);
      }
    } finally {
      again.close();
    }
  });

  test(
    'finds the same rows as LIKE in the full dictionary',
    { skip: !(full && existsSync(full)) && 'DICT_FULL_DB not set' },
    () => {
      const db = new Database(full!, { readonly: true });
      try {
        assert.ok(ready(db), 'the index is marked ready');
        const texts = db
          .prepare('SELECT explain FROM Explain WHERE id % 19997 = 0')
          .pluck()
          .all() as string[];
        const terms = new Set<string>(['之', '的', 'a', 'A', 'DNA', '_了', '%之', '沒有這個詞']);
        for (const text of texts) {
          const chars = [...text];
          terms.add(chars[0]);
          terms.add(chars.slice(1, 3).join(''));
          terms.add(chars.slice(2, 6).join(''));
          terms.add(chars.at(-2) ?? chars[0]);
        }
        for (const term of terms) {
          if (tokens(term).length === 0) continue; // nothing to narrow by
          const [plain, indexed] = bothWays(db, term);
          assert.deepEqual(indexed, plain, term);
        }
        console.log(`figures: the reverse look-up index agrees with LIKE on ${terms.size} terms`);
      } finally {
        db.close();
      }
    },
  );
});
