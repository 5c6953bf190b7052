// The completion index: the rows it narrows a text to hold every row that LIKE finds, on the full
// dictionary for a sample of texts, and it is marked stale by any change of the headwords.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import Database from 'better-sqlite3';
import { writeSearchIndex } from '../src/searchIndex.js';
import { tempDir } from './support.js';

const full = process.env.DICT_FULL_DB;

/** Rows whose headword contains `text`, by LIKE alone and through the index. */
function bothWays(db: Database.Database, text: string): [number[], number[]] {
  const pattern = `%${text}%`;
  const plain = db
    .prepare('SELECT rowid FROM Dictionary WHERE character LIKE ?')
    .pluck()
    .all(pattern) as number[];
  const chars = [
    ...new Set(
      [...text]
        .filter((c) => c !== '%' && c !== '_')
        .map((c) => (c >= 'A' && c <= 'Z' ? c.toLowerCase() : c)),
    ),
  ];
  // The index alone, headwords included: Dictionary is not read.
  const others = chars
    .slice(1)
    .map(() => ' AND row IN (SELECT row FROM HeadwordChar WHERE char = ?)')
    .join('');
  const indexed = db
    .prepare(
      `SELECT row FROM HeadwordChar WHERE char = ?${others} AND headword LIKE ? ORDER BY row`,
    )
    .pluck()
    .all(...chars, pattern) as number[];
  return [plain.sort((a, b) => a - b), indexed];
}

function ready(db: Database.Database): boolean {
  return (db.prepare('SELECT count(*) FROM HeadwordCharState').pluck().get() as number) === 1;
}

describe('the completion index', () => {
  test('narrows to the rows LIKE finds and goes stale on any change of Dictionary', () => {
    const file = join(tempDir(), 'index.db');
    const db = new Database(file);
    db.exec('CREATE TABLE Dictionary (id INTEGER PRIMARY KEY, character TEXT NOT NULL, json TEXT)');
    const insert = db.prepare('INSERT INTO Dictionary (character) VALUES (?)');
    for (const word of ['一', '一心', 'DNA鏈', "它's", '𠀀字', '一一']) insert.run(word);
    db.close();
    writeSearchIndex(file);
    writeSearchIndex(file); // a second run rebuilds it in place

    const again = new Database(file);
    try {
      assert.ok(ready(again));
      for (const text of ['一', 'dna', 'Dna鏈', "'s", 'S', '𠀀', '一_', '鏈%', '二']) {
        const [plain, indexed] = bothWays(again, text);
        assert.deepEqual(indexed, plain, text);
      }
      assert.equal(
        again.prepare('SELECT count(*) FROM HeadwordChar WHERE row = 6').pluck().get(),
        1,
        '一一 is indexed once',
      );
      for (const change of [
        "INSERT INTO Dictionary (character) VALUES ('二')",
        "UPDATE Dictionary SET character = '三' WHERE id = 1",
        'DELETE FROM Dictionary WHERE id = 2',
      ]) {
        again.exec('DELETE FROM HeadwordCharState; INSERT INTO HeadwordCharState VALUES (1)');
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
        const words = db
          .prepare('SELECT character FROM Dictionary WHERE id % 4999 = 0')
          .pluck()
          .all() as string[];
        const texts = new Set<string>(['不', '之', 'a', 'A', '_了', '天下', '沒有這個詞']);
        for (const word of words) {
          const chars = [...word];
          texts.add(chars[0]);
          texts.add(chars.slice(0, 2).join(''));
          texts.add(chars.at(-1)!);
        }
        for (const text of texts) {
          if ([...text].every((c) => c === '%' || c === '_')) continue; // no literal character to narrow by
          const [plain, indexed] = bothWays(db, text);
          assert.deepEqual(indexed, plain, text);
        }
        console.log(`figures: the completion index agrees with LIKE on ${texts.size} texts`);
      } finally {
        db.close();
      }
    },
  );
});
