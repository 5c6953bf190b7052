// The entry of a character.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { unihanNote } from '../src/characters.js';
import type { UnihanChar } from '../src/unihan.js';

describe('character entries', () => {
  test('a character no source defines: its related forms and printed pages, else that nothing is known', () => {
    const base: UnihanChar = {
      char: '',
      standard: false,
      readings: ['yáo'],
      common: [],
      several: false,
      traditional: [],
      simplified: [],
      variants: [],
      equivalents: [],
      references: [],
    };
    const ctx = { headwords: new Set(['後', '爲']) };
    const cases: [Partial<UnihanChar>, string][] = [
      [{ traditional: ['後', '𠋫'] }, '「後」的簡化字。'],
      [
        { equivalents: ['爲'], references: ['《康熙字典》第114頁'] },
        '同「爲」；見《康熙字典》第114頁。',
      ],
      [
        { references: ['《漢語大字典》第一卷第201頁'] },
        '本典所據資料未載釋義；見《漢語大字典》第一卷第201頁。',
      ],
      [{}, '本典所據資料未載釋義。'],
    ];
    for (const [u, explain] of cases)
      assert.deepEqual(unihanNote(ctx, { ...base, ...u }), { type: 'Unihan', explain });
  });
});
