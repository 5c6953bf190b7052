// Pinyin: tone marks, tones, and the Wade-Giles spellings of 學生字典.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { markPinyin, markSyllable, splitTone, wadeGilesCandidates } from '../src/pinyin.js';

describe('pinyin', () => {
  test('numbered syllables get their tone mark on the right vowel', () => {
    const cases: [string, string][] = [
      ['xing2', 'xíng'],
      ['Xing2', 'Xíng'],
      ['lu:4', 'lǜ'],
      ['nv3', 'nǚ'],
      ['gou3', 'gǒu'],
      ['gui4', 'guì'],
      ['liu2', 'liú'],
      ['er2', 'ér'],
      ['An1', 'Ān'],
      ['de5', 'de'],
      ['r5', 'r'],
      ['m2', 'ḿ'],
      ['ng4', 'ǹg'],
      ['hm5', 'hm'],
      ['xx5', 'xx'],
      ['·', '·'],
    ];
    for (const [numbered, marked] of cases) assert.equal(markSyllable(numbered), marked, numbered);
    assert.equal(markPinyin('xing2  ren2'), 'xíng rén');
  });

  test('marked syllables split into toneless letters and tone', () => {
    assert.deepEqual(splitTone('xíng'), { bare: 'xing', tone: 2 });
    assert.deepEqual(splitTone('lǜ'), { bare: 'lü', tone: 4 });
    assert.deepEqual(splitTone('de'), { bare: 'de', tone: 5 });
  });

  test('Wade-Giles syllables name the pinyin syllable among their candidates', () => {
    const cases: [string, string][] = [
      ['Hsing', 'xing'],
      ["Ch'ing", 'qing'],
      ["Ch'ou", 'chou'],
      ['Chang', 'zhang'],
      ['Shih', 'shi'],
      ['Jen', 'ren'],
      ["Ts'ieh", 'qie'],
      ['Tsung', 'zong'],
      ['Kuei', 'gui'],
      ['Mien', 'mian'],
      ['Ko', 'ge'],
      ['I', 'yi'],
      ['Yung', 'yong'],
      ['Wan', 'wan'],
      ['Heng', 'heng'],
      ['Tzu', 'zi'],
      ['Hsueh', 'xue'],
      ['Yo', 'yue'],
      ['Yeu', 'yue'],
    ];
    for (const [wg, py] of cases)
      assert.ok(wadeGilesCandidates(wg).has(py), `${wg} → ${py}: ${[...wadeGilesCandidates(wg)]}`);
    assert.ok(!wadeGilesCandidates('Hsing').has('xiang'));
  });
});
