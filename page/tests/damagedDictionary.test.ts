// The data operations over a dictionary whose content the views do not expect. This file
// rewrites its own copy of the fixture (each test file has one).
import { beforeAll, describe, expect, it } from 'vitest';
import { findEntries, searchDefinitions, suggestHeadwords } from '../data/dictionary';
import { dictionary } from '../data/dictionaryDb';

beforeAll(async () => {
  await dictionary().execute(`
    DROP TABLE Explain;
    CREATE TABLE Explain(dictionary_id INTEGER, explain TEXT);
    INSERT INTO Explain VALUES (1, NULL);
    INSERT INTO Explain VALUES (1, 42);
    INSERT INTO Explain VALUES (1, CAST('bytes' AS BLOB));
    INSERT INTO Dictionary VALUES (200, '假', '{"character":"真","link":"～"}');
    INSERT INTO Dictionary VALUES (201, '雙', '{"link":"～"}');
    INSERT INTO Dictionary VALUES (202, '雙', 'nope');
    INSERT INTO Dictionary VALUES (203, '數', '[1, 2]');
    INSERT INTO Dictionary VALUES (204, '單', 'null');
  `);
});

describe('data operations over unexpected content', () => {
  it('takes the headword from the row, not from the document', async () => {
    expect(await findEntries('假')).toEqual([{ character: '假', link: '～' }]);
  });

  it('fails the whole look-up when one of its documents is broken', async () => {
    await expect(findEntries('雙')).rejects.toThrow(SyntaxError);
  });

  it.each(['數', '單'])(
    'fails the look-up of %s, whose document is not an object',
    async (word) => {
      await expect(findEntries(word)).rejects.toThrow('is not an object');
    },
  );

  it('reads a NULL definition as the empty text, and other values as text', async () => {
    const ofOne = async (terms: string[]) =>
      (await searchDefinitions(terms)).filter((m) => m.character === '一');
    expect(await ofOne([''])).toEqual([
      { character: '一', explain: '' },
      { character: '一', explain: '42' },
      { character: '一', explain: 'bytes' },
    ]);
    expect(await ofOne(['4'])).toEqual([{ character: '一', explain: '42' }]);
    expect(await ofOne(['x'])).toEqual([]);
  });
});

describe('data operations without the tables', () => {
  it('fail with the bridge error', async () => {
    await dictionary().execute('DROP TABLE Explain; DROP TABLE Dictionary');
    await expect(findEntries('一')).rejects.toBe('no such table: Dictionary (code 1)');
    await expect(suggestHeadwords('一')).rejects.toBe('no such table: Dictionary (code 1)');
    await expect(searchDefinitions(['一'])).rejects.toMatch(
      /^no such table: (Dictionary|Explain) \(code 1\)$/,
    );
  });
});
