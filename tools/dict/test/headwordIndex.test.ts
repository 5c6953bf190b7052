// The completion index: the page's statement through it finds every row that its plain LIKE
// statement finds, on a small file and on the full dictionary for a sample of texts, and the page's
// readiness test turns false on any change of the headwords.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import Database from 'better-sqlite3';
import type { BridgeRow, Statement } from '../../../page/data/DatabaseHandle.ts';
import { HEADWORD_INDEX_READY, TABLES_SQL } from '../../../page/data/dictSchema.ts';
import {
  headwordsOf,
  indexedHeadwordStatement,
  plainHeadwordStatement,
} from '../../../page/data/headwordIndex.ts';
import { writeHeadwordIndex } from '../src/headwordIndex.js';
import { tempDir } from './support.js';

const full = process.env.DICT_FULL_DB;

/**
 * Headwords containing `text` by the page's plain statement and through the index by its indexed
 * one, sorted (the plain one reads them in the order of Dictionary_character); undefined when the
 * page would not use the index for the text.
 */
function bothWays(db: Database.Database, text: string): [string[], string[]] | undefined {
  const indexed = indexedHeadwordStatement([text]);
  if (!indexed) return undefined;
  const run = ({ sql, values }: Statement) =>
    headwordsOf(db.prepare(sql).all(...values) as BridgeRow[]).sort();
  return [run(plainHeadwordStatement([text])), run(indexed)];
}

/** Whether the page would use the file's completion index. */
function ready(db: Database.Database): boolean {
  return db.prepare(`SELECT ${HEADWORD_INDEX_READY}`).pluck().get() === 1;
}

describe('the completion index', () => {
  test('narrows to the rows LIKE finds and goes stale on any change of Dictionary', () => {
    const file = join(tempDir(), 'index.db');
    const db = new Database(file);
    db.exec(TABLES_SQL);
    const insert = db.prepare('INSERT INTO Dictionary (character) VALUES (?)');
    for (const word of ['一', '一心', 'DNA鏈', "它's", '𠀀字', '一一']) insert.run(word);
    db.close();
    writeHeadwordIndex(file);
    writeHeadwordIndex(file); // a second run rebuilds it in place

    const again = new Database(file);
    try {
      assert.ok(ready(again));
      for (const text of ['一', 'dna', 'Dna鏈', "'s", 'S', '𠀀', '一_', '鏈%', '二']) {
        const [plain, indexed] = bothWays(again, text)!;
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
          const both = bothWays(db, text);
          if (!both) continue; // no literal character to narrow by
          assert.deepEqual(both[1], both[0], text);
        }
        console.log(`figures: the completion index agrees with LIKE on ${texts.size} texts`);
      } finally {
        db.close();
      }
    },
  );
});
