// The structure of a character, from its ideographic description.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { idsStructure, structureOf } from '../src/ids.js';

describe('structure', () => {
  test('structure comes from the first description character', () => {
    const cases: [string, string][] = [
      ['⿰彳亍', '左右结构'],
      ['⿱亠口', '上下结构'],
      ['⿲彳⿱山王攵', '左中右结构'],
      ['⿳亠口小', '上中下结构'],
      ['⿴囗玉', '全包围结构'],
      ['⿸广木', '半包围结构'],
      ['⿱口⿰口口', '品字结构'],
      ['⿱木⿰木木', '品字结构'],
      ['⿱口⿰木木', '上下结构'],
      ['一', '独体结构'],
      ['⿻十一', '独体结构'],
      ['⿰言兌[GTV]', '左右结构'],
    ];
    for (const [ids, struct] of cases) assert.equal(structureOf(ids), struct, ids);
  });

  test('structure from IDS: one shape is 独体, otherwise the first division decides', () => {
    const ids = new Map<string, string>([
      ['馬', '⿹⑥灬'],
      ['鳥', '⿹⑦灬'],
      ['長', '⿳④一⿰𠄌⿺乀丿'],
      ['戶', '⿱丿尸'],
      ['士', '⿱十一'],
      ['東', '東'],
      ['好', '⿰女子'],
      ['國', '⿴囗或'],
      ['品', '⿱口⿰口口'],
      ['雲', '⿱雨云'],
      ['黑', '⿱⑧灬'],
      ['乳', '⿰孚乚'],
    ]);
    const simplified: Record<string, string> = { 馬: '马', 鳥: '鸟', 長: '长', 雲: '云', 國: '国' };
    const cnchar: Record<string, string> = {
      马: '独体结构',
      鸟: '独体结构',
      长: '独体结构',
      云: '独体结构',
      国: '全包围结构',
    };
    const src = {
      ids,
      simplifiedOf: (c: string) => simplified[c],
      known: (c: string) => cnchar[c],
    };
    const cases: [string, string | undefined][] = [
      ['馬', '独体结构'], // a part without a code, and 马 is one shape
      ['鳥', '独体结构'],
      ['長', '独体结构'],
      ['戶', '独体结构'], // a stroke over 尸
      ['士', '独体结构'],
      ['東', '独体结构'], // no division at all
      ['好', '左右结构'],
      ['國', '全包围结构'],
      ['品', '品字结构'],
      ['雲', '上下结构'], // 云 is one shape, but 雲 divides into two characters
      ['黑', '上下结构'], // a part without a code, and no simplified form to say otherwise
      ['乳', '左右结构'], // 乚 is a component, not a loose stroke
      ['鬥', undefined], // no IDS: nothing to say
    ];
    for (const [c, want] of cases) assert.equal(idsStructure(src, c), want, c);
  });
});
