// Word frequencies in the classics and the order of the chips they give.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { chipIndex, wordFrequency, withRests } from '../src/chips.js';

describe('chips', () => {
  test('word frequencies count every occurrence, in either script; a word outranks a chance sequence', () => {
    const fold = (t: string) => t.replace(/為/g, '爲');
    const texts = ['死而不朽，爲不朽。', '不為也，朽木不可雕也。', '不爲不爲，爲之。'];
    const closed = new Map<string, number>();
    const f = wordFrequency(texts, withRests(['不朽', '不爲', '不可']), fold, closed);
    assert.deepEqual(
      ['不朽', '朽', '不爲', '爲', '不可', '可'].map((w) => f.get(w) ?? 0),
      [2, 3, 3, 5, 1, 1],
    );
    // Ending a phrase: before punctuation, a closing particle or the end of the text.
    assert.deepEqual(
      ['不朽', '不爲', '不可'].map((w) => closed.get(w) ?? 0),
      [2, 2, 0],
    );
    // 不爲 occurs more often, but 不朽 is most of 朽's occurrences and 不爲 a small share of 爲's;
    // 不能 is twenty times as frequent as 不肖 but a smaller share of 能; 不忒, met once, has shown
    // less than either. 不惑 is a small share of 惑 but nearly always ends its phrase, where 不能
    // mostly takes a verb after it.
    const chips = chipIndex({
      words: ['不爲', '不朽', '不可以', '不能', '不肖', '不忒', '不惑'],
      cedict: [],
      moeWords: new Set(),
      isCharacter: () => true,
      occurrences: new Map([
        ['不爲', 5],
        ['不朽', 3],
        ['不可以', 9],
        ['不能', 300],
        ['不肖', 22],
        ['不忒', 1],
        ['不惑', 9],
      ]),
      frequency: new Map([
        ['不爲', 30],
        ['爲', 200],
        ['不朽', 20],
        ['朽', 24],
        ['不能', 2100],
        ['能', 6100],
        ['不肖', 114],
        ['肖', 241],
        ['不忒', 1],
        ['忒', 1],
        ['不惑', 40],
        ['惑', 300],
      ]),
      closed: new Map([
        ['不朽', 17],
        ['不肖', 77],
        ['不能', 100],
        ['不惑', 36],
      ]),
      fold: (t) => t,
    });
    // Two orders in turn: by that salience (不朽 first) and by it weighed by how often the classics
    // use the word (不肖, then 不能); 不忒, used once, is no word of the classics and comes last.
    assert.deepEqual(chips.prefixOf('不'), [
      '不朽',
      '不肖',
      '不能',
      '不惑',
      '不爲',
      '不可以',
      '不忒',
    ]);
  });
});
