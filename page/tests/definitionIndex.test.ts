// Reverse look-up through the builder's index gives the same rows as the plain LIKE statement, and
// a dictionary whose index is missing, empty or stale is searched the plain way.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { DatabaseHandle, type BridgeRow, type Statement } from '../data/DatabaseHandle';
import {
  definitionRows,
  hasDefinitionIndex,
  indexedDefinitionStatement,
  plainDefinitionStatement,
} from '../data/definitionIndex';
import { buildTermSet } from '../data/definitionTerms';
import { dictionary } from '../data/dictionaryDb';

const fixtureSql = readFileSync(resolve(__dirname, 'fixtures/dict.sql'));
const dir = mkdtempSync(join(tmpdir(), 'yanhai-reverse-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** A copy of the fixture dictionary with `change` applied, opened through the bridge. */
async function fixtureWith(name: string, change: string): Promise<DatabaseHandle> {
  const path = join(dir, `${name}.db`);
  execFileSync('sqlite3', [path], { input: Buffer.concat([fixtureSql, Buffer.from(change)]) });
  return DatabaseHandle.open(path);
}

const run = (db: DatabaseHandle, { sql, values }: Statement) => db.select(sql, values);
const pairs = (rows: BridgeRow[]) => rows.map((row) => `${row.character}:${row.explain}`);
const plainPairs = async (db: DatabaseHandle, terms: string[]) =>
  pairs(await run(db, plainDefinitionStatement(terms)));

// Every character of the fixture's definitions but LIKE's wildcards, each a term of its own.
const FIXTURE_CHARACTERS = [
  ...new Set(
    [
      ...fixtureSql
        .toString()
        .matchAll(/INSERT INTO Explain\(dictionary_id, explain\) VALUES\(\d+,'((?:[^']|'')*)'/g),
    ]
      .map((m) => [...m[1].replace(/''/g, "'")])
      .flat(),
  ),
].filter((c) => c !== '%' && c !== '_');
const TERM_SETS: string[][] = [
  ...FIXTURE_CHARACTERS.map((c) => [c]),
  ['行走'], // two characters
  ['走路的人'],
  ['語言', '语言'], // one text in both scripts
  buildTermSet('汉語'), // mixed script: its forms, and the text itself
  buildTermSet('古時|说'), // several pieces
  ['100%'],
  ['%的意'],
  ['古_1'],
  ['_'.repeat(3) + '義'],
  ["'內'"],
  ["'"],
  ['<B>'], // LIKE folds ASCII letters: matches <b>
  ['dna'],
  ['DNA'],
  ['dEOXYRIBONUCLEIC ACID'],
  ['第1義', '第10義', '古時第1'], // overlapping terms: each pair once
  ['沒有這個詞'],
  ['鏈', '沒有這個詞'],
];

describe('reverse look-up through the index', () => {
  it('is used for the fixture dictionary', async () => {
    expect(await hasDefinitionIndex(dictionary())).toBe(true);
  });

  it.each(TERM_SETS.map((terms) => [terms.join('|'), terms]))(
    '%s gives the rows of the plain statement, in the same order',
    async (_, terms) => {
      const indexed = indexedDefinitionStatement(terms);
      expect(indexed).toBeDefined();
      expect(pairs(await run(dictionary(), indexed!))).toEqual(
        await plainPairs(dictionary(), terms),
      );
    },
  );

  it('leaves the empty term and terms of wildcards alone to the plain statement', async () => {
    for (const terms of [[''], ['%'], ['__'], ['古', '']]) {
      expect(indexedDefinitionStatement(terms)).toBeUndefined();
    }
    const all = await dictionary().select('SELECT count(*) AS n FROM Explain');
    expect(await definitionRows(dictionary(), ['行', ''])).toHaveLength(all[0].n as number);
    expect(await definitionRows(dictionary(), ['%'])).toHaveLength(all[0].n as number);
  });

  it('keeps using the index when headwords change, since they are joined as they are', async () => {
    const db = await fixtureWith(
      'headwords-changed',
      "UPDATE Dictionary SET character = '步行' WHERE id = 4; DELETE FROM Dictionary WHERE id = 6;",
    );
    try {
      expect(await hasDefinitionIndex(db)).toBe(true);
      expect(pairs(await definitionRows(db, ['行', '路']))).toEqual([
        '步行:行走。',
        '步行:道路。',
        '步行:行列。',
        '步行:品行。',
      ]);
    } finally {
      await db.close();
    }
  });
});

describe('a dictionary without a usable reverse look-up index', () => {
  it.each([
    ['without the index', 'DROP TABLE ExplainCharTerms; DROP TABLE ExplainChar;'],
    ['without the state', 'DROP TABLE ExplainCharState;'],
    ['with an emptied index', "INSERT INTO ExplainChar (ExplainChar) VALUES ('delete-all');"],
    // Definitions changed after the index: it knows nothing of 甲 in them.
    ['with definitions changed', "UPDATE Explain SET explain = '甲等。' WHERE id = 1;"],
    [
      'with a definition added',
      "INSERT INTO Explain (dictionary_id, explain) VALUES (2, '甲等。');",
    ],
    [
      'changed with the triggers dropped',
      "DROP TRIGGER ExplainChar_stale_update; UPDATE Explain SET explain = '甲等。' WHERE id = 1;",
    ],
    [
      'whose Explain was recreated',
      'CREATE TABLE Copy AS SELECT * FROM Explain; DROP TABLE Explain;' +
        ' CREATE TABLE Explain (id INTEGER PRIMARY KEY, dictionary_id INTEGER, explain TEXT);' +
        " INSERT INTO Explain SELECT * FROM Copy; UPDATE Explain SET explain = '甲等。' WHERE id = 1;",
    ],
  ])('%s is searched with the plain statement', async (name, change) => {
    const db = await fixtureWith(name.replace(/ /g, '-'), change);
    try {
      expect(await hasDefinitionIndex(db)).toBe(false);
      for (const terms of [['甲'], ['等'], ['a', '行'], ['%']]) {
        expect(pairs(await definitionRows(db, terms))).toEqual(await plainPairs(db, terms));
      }
    } finally {
      await db.close();
    }
  });

  it('finds changed definitions that the stale index would miss', async () => {
    const db = await fixtureWith('stale', "UPDATE Explain SET explain = '甲等。' WHERE id = 1;");
    try {
      expect(pairs(await definitionRows(db, ['甲']))).toEqual(['一:甲等。']);
    } finally {
      await db.close();
    }
  });

  it('notices an index gone stale or away while the page runs', async () => {
    const db = await fixtureWith('changed-later', '');
    try {
      expect(await hasDefinitionIndex(db)).toBe(true);
      await db.execute("UPDATE Explain SET explain = '甲等。' WHERE id = 1");
      expect(pairs(await definitionRows(db, ['甲']))).toEqual(['一:甲等。']);
      await db.execute('DROP TABLE ExplainCharTerms; DROP TABLE ExplainChar');
      expect(pairs(await definitionRows(db, ['等']))).toEqual(['一:甲等。']);
    } finally {
      await db.close();
    }
  });
});
