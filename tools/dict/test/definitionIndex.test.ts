// The reverse look-up index: the page's statement through it finds every definition that its plain
// LIKE statement finds, in the same order, on a small file and on the full dictionary for a sample
// of terms, and the page's readiness test turns false on any change of Explain.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import Database from 'better-sqlite3';
import type { Statement } from '../../../page/data/DatabaseHandle.ts';
import {
  indexedDefinitionStatement,
  plainDefinitionStatement,
} from '../../../page/data/definitionIndex.ts';
import { DEFINITION_INDEX_READY, TABLES_SQL } from '../../../page/data/dictSchema.ts';
import { writeDefinitionIndex } from '../src/definitionIndex.js';
import { tempDir } from './support.js';

const full = process.env.DICT_FULL_DB;

/**
 * Pairs of headword and definition containing `term`, by the page's plain statement and through
 * the index by its indexed one, each in the order of Explain's key; undefined when the page would
 * not use the index for the term.
 */
function bothWays(db: Database.Database, term: string): [unknown[], unknown[]] | undefined {
  const indexed = indexedDefinitionStatement([term]);
  if (!indexed) return undefined;
  const run = ({ sql, values }: Statement) => db.prepare(sql).all(...values);
  return [run(plainDefinitionStatement([term])), run(indexed)];
}

/** Whether the page would use the file's reverse look-up index. */
function ready(db: Database.Database): boolean {
  return db.prepare(`SELECT ${DEFINITION_INDEX_READY}`).pluck().get() === 1;
}

describe('the reverse look-up index', () => {
  test('narrows to the rows LIKE finds and goes stale on any change of Explain', () => {
    const file = join(tempDir(), 'index.db');
    const db = new Database(file);
    db.exec(TABLES_SQL);
    db.exec("INSERT INTO Dictionary (character) VALUES ('一')");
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
        const [plain, indexed] = bothWays(again, term)!;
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
          const both = bothWays(db, term);
          if (!both) continue; // nothing to narrow by
          assert.deepEqual(both[1], both[0], term);
        }
        console.log(`figures: the reverse look-up index agrees with LIKE on ${terms.size} terms`);
      } finally {
        db.close();
      }
    },
  );
});
