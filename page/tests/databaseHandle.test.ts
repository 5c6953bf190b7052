import { describe, expect, it } from 'vitest';
import { DatabaseHandle } from '../data/DatabaseHandle';

// A scratch database beside the fixture dictionary, in this test file's own folder.
describe('DatabaseHandle', () => {
  it('opens, writes, reads and closes through the bridge', async () => {
    const db = await DatabaseHandle.open('./scratch.db');
    expect(db.path).toBe('./scratch.db');

    // Without values: every statement of the text runs.
    await db.execute('CREATE TABLE t(a, b); INSERT INTO t VALUES (1, NULL)');
    // With values: only the first statement, once, or once per list in a batch.
    await db.execute('INSERT INTO t VALUES (?, ?); INSERT INTO t VALUES (99, 99)', ['x', true]);
    await db.execute('INSERT INTO t VALUES (?, ?)', [
      [2.5, 'y'],
      [3, null],
    ]);

    expect(await db.select('SELECT a, b FROM t ORDER BY rowid')).toEqual([
      { a: 1, b: null },
      { a: 'x', b: 1 },
      { a: 2.5, b: 'y' },
      { a: 3, b: null },
    ]);
    expect(await db.select('SELECT count(*) AS n FROM t WHERE a = ?', ['x'])).toEqual([{ n: 1 }]);

    await db.close();
    await expect(db.select('SELECT 1')).rejects.toBe('database ./scratch.db not opened');
    await expect(db.close()).rejects.toBe('database ./scratch.db not opened');
  });

  it('fails with the bridge error text', async () => {
    const db = await DatabaseHandle.open('./scratch.db');
    await expect(db.select('SELECT * FROM missing')).rejects.toBe(
      'no such table: missing (code 1)',
    );
    await expect(db.execute('NOT SQL')).rejects.toMatch(/syntax error \(code 1\)$/);
    await expect(DatabaseHandle.open('./no/such/folder/x.db')).rejects.toBe(
      'unable to open database file (code 14)',
    );
  });
});
