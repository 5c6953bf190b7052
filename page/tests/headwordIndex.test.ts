// Completion through the builder's index gives the same rows as the plain LIKE statement, and a
// dictionary whose index is missing, empty or stale is searched the plain way.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { toSimplified, toTraditional } from '../data/convert';
import { DatabaseHandle, type Statement } from '../data/DatabaseHandle';
import { dictionary } from '../data/dictionaryDb';
import {
  hasHeadwordIndex,
  headwordRows,
  headwordsOf,
  indexedHeadwordStatement,
  plainHeadwordStatement,
} from '../data/headwordIndex';

const fixtureSql = readFileSync(resolve(__dirname, 'fixtures/dict.sql'));
const dir = mkdtempSync(join(tmpdir(), 'yanhai-index-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** A copy of the fixture dictionary with `change` applied, opened through the bridge. */
async function fixtureWith(name: string, change: string): Promise<DatabaseHandle> {
  const path = join(dir, `${name}.db`);
  execFileSync('sqlite3', [path], { input: Buffer.concat([fixtureSql, Buffer.from(change)]) });
  return DatabaseHandle.open(path);
}

const run = async (db: DatabaseHandle, { sql, values }: Statement) =>
  headwordsOf(await db.select(sql, values));
const headwords = (words: string[]) => [...words].sort();
const forms = (text: string) => [toSimplified(text), toTraditional(text)];

// Every character of the fixture's headwords, and texts that exercise what LIKE means.
const FIXTURE_CHARACTERS = [
  ...new Set(
    [...fixtureSql.toString().matchAll(/INSERT INTO Dictionary VALUES\(\d+,'((?:[^']|'')*)'/g)]
      .map((m) => [...m[1].replace(/''/g, "'")])
      .flat(),
  ),
];
const TEXTS = [
  ...FIXTURE_CHARACTERS,
  '汉語', // mixed script: two forms, neither the text itself
  '说话',
  '古_',
  '_癸',
  '%子',
  "'",
  "它'S",
  'dna',
  'DNA',
  'dNa鏈',
  'n',
  '沒有這個詞',
];

describe('completion through the index', () => {
  it('is used for the fixture dictionary', async () => {
    expect(await hasHeadwordIndex(dictionary())).toBe(true);
  });

  it.each(TEXTS)('%s gives the rows of the plain statement', async (text) => {
    const indexed = indexedHeadwordStatement(forms(text));
    expect(indexed).toBeDefined();
    expect(headwords(await run(dictionary(), indexed!))).toEqual(
      headwords(await run(dictionary(), plainHeadwordStatement(forms(text)))),
    );
  });

  // The answer is one row holding the headwords: aggregating them must keep their rows' order.
  it.each(['乙', '古', '子', 'dna', '%子', '沒有這個詞'])(
    '%s gives its headwords in the order of their rows',
    async (text) => {
      const rows = await dictionary().select(
        'SELECT character FROM Dictionary WHERE character LIKE ? ORDER BY rowid',
        [`%${text}%`],
      );
      expect(await headwordRows(dictionary(), [text])).toEqual(rows.map((r) => r.character));
    },
  );

  it('proposes a headword stored as a number as its text', async () => {
    const db = await fixtureWith(
      'number',
      "INSERT INTO Dictionary (character) VALUES (17), ('17子');",
    );
    try {
      // Both are new rows, so the index is stale and the plain statement finds them.
      expect(await headwordRows(db, ['17'])).toEqual(['17', '17子']);
    } finally {
      await db.close();
    }
  });

  it('leaves texts of wildcards alone to the plain statement', async () => {
    expect(indexedHeadwordStatement(['%'])).toBeUndefined();
    expect(indexedHeadwordStatement(['_', '古'])).toBeUndefined();
    expect(await headwordRows(dictionary(), ['_'])).toHaveLength(
      (await dictionary().select('SELECT count(*) AS n FROM Dictionary'))[0].n as number,
    );
  });
});

describe('a dictionary without a usable index', () => {
  it.each([
    ['without the index', 'DROP TABLE HeadwordChar; DROP TABLE HeadwordCharState;'],
    ['with an empty index', 'DELETE FROM HeadwordChar;'],
    // An index written before it carried the headwords.
    ['with an index without headwords', 'ALTER TABLE HeadwordChar DROP COLUMN headword;'],
    // Changed headwords: the index knows neither 甲乙 nor DNX.
    [
      'with headwords changed after the index',
      "UPDATE Dictionary SET character = '甲乙' WHERE id = 1;",
    ],
    [
      'changed with the triggers dropped',
      "DROP TRIGGER HeadwordChar_stale_insert; INSERT INTO Dictionary (character) VALUES ('DNX');",
    ],
  ])('%s is searched with the plain statement', async (name, change) => {
    const db = await fixtureWith(name.replace(/ /g, '-'), change);
    try {
      expect(await hasHeadwordIndex(db)).toBe(false);
      for (const text of ['甲', '乙', 'x', '一', '%']) {
        expect(headwords(await headwordRows(db, [text]))).toEqual(
          headwords(await run(db, plainHeadwordStatement([text]))),
        );
      }
    } finally {
      await db.close();
    }
  });

  it('finds changed headwords that the stale index would miss', async () => {
    const db = await fixtureWith('stale', "UPDATE Dictionary SET character = '甲乙' WHERE id = 1;");
    try {
      expect(headwords(await headwordRows(db, ['乙']))).toEqual(['古乙', '甲乙']);
    } finally {
      await db.close();
    }
  });

  it('notices a change made after the index was found current, and a Dictionary gone', async () => {
    const db = await fixtureWith('changed-later', '');
    try {
      expect(await hasHeadwordIndex(db)).toBe(true);
      await db.execute("UPDATE Dictionary SET character = '甲乙' WHERE id = 1");
      expect(headwords(await headwordRows(db, ['乙']))).toEqual(['古乙', '甲乙']);
      await db.execute('DROP TABLE Explain; DROP TABLE Dictionary');
      await expect(headwordRows(db, ['乙'])).rejects.toBe('no such table: Dictionary (code 1)');
    } finally {
      await db.close();
    }
  });
});
