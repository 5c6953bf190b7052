// The order of the senses and of the rows.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  contentFirst,
  definitionRanks,
  explainOrder,
  isNamingFormula,
  readingOrder,
} from '../src/order.js';

describe('row order', () => {
  test("a naming formula in the dictionary's own words defines its headword; a secondary use does not", () => {
    const cases: [string, string, boolean][] = [
      ['崩', '天子死曰崩。', true],
      ['陵', '大阜曰陵。', true],
      ['力', '為人役者曰力。見（陶潛文）。', true],
      ['薨', '諸侯死稱為「薨」。', true],
      ['終', '人死亦曰終。', false], // also called
      ['君', '兄稱弟曰君。', false], // a form of address
      ['故', '謂死曰故。如物故、病故。', false], // more than the formula
      ['卒', '大夫死曰卒。又壽考曰卒。', false],
      ['薨', '古代諸侯或大官死亡稱為「薨」。', false], // a subject of nine characters
      ['終', '《爾雅．釋天》：月在壬曰終。', false], // a quotation
      ['海', '西北謂大澤曰海。', false],
    ];
    for (const [h, text, want] of cases) assert.equal(isNamingFormula(h, text), want, text);
  });

  test("a gloss that is a source's first sense of the first reading ranks before a secondary gloss", () => {
    const sense = (type: string, explain: string) => ({ type, explain });
    const header = { character: '歿', pronunciation: 'mò' };
    const ranks = definitionRanks('歿', {
      blocks: [
        {
          header,
          content: [
            [sense('廣韻', '莫勃切，明母沒韻入聲')],
            [sense('動', '死。')],
            [sense('動', '終也。')],
            [sense('學生字典', '與沒通。俗於有死亡之義者多作歿。')],
            [sense('康熙', '《玉篇》：沈也。')],
            [sense('英譯', 'to die')],
          ],
        },
        { header: { ...header, pronunciation: 'méi' }, content: [[sense('動', '無。')]] },
      ],
    });
    assert.deepEqual(Object.fromEntries(ranks), {
      '死。': 0, // the Ministry's first sense
      '終也。': 1, // its second
      '與沒通。俗於有死亡之義者多作歿。': 3,
      '《玉篇》：沈也。': 0, // 康熙's first
      'to die': 2, // English is never a source's main gloss
      '無。': 1, // another reading's first sense is secondary
    });
    // The Explain rows: rank first, then the order of the rows: 歿's 死 before 故's 死亡, though
    // 故 is the commoner row.
    const rows = [
      {
        character: '故',
        entry: {
          blocks: [{ header, content: [[sense('名', '原因。')], [sense('動', '死亡。')]] }],
        },
      },
      { character: '歿', entry: { blocks: [{ header, content: [[sense('動', '死。')]] }] } },
    ];
    assert.deepEqual(explainOrder(rows), [
      { row: 0, text: '原因。' },
      { row: 1, text: '死。' },
      { row: 0, text: '死亡。' },
    ]);
  });

  test('rows of one frequency and length: the traditional spelling first', () => {
    const row = (character: string) => ({ character, entry: {} });
    const n = new Map([
      ['乐', 5],
      ['樂', 5],
      ['说话', 2],
      ['說話', 2],
      ['说', 9],
    ]);
    const order = readingOrder(
      ['说话', '乐', '說話', '樂', '说', '鱰'].map(row),
      (w) => n.get(w) ?? 0,
      (c) => '乐说'.includes(c),
    ).map((r) => r.character);
    assert.deepEqual(order, ['说', '樂', '乐', '鱰', '說話', '说话']);
  });
});

describe('content first', () => {
  test('a row that only completes another follows it, whatever the order before', () => {
    const row = (character: string) => ({ character, entry: {} });
    const contentOf = (h: string) => ({ 说: '說', 乐: '樂', 说话: '說話' })[h];
    const order = (hs: string[]) => {
      const r = contentFirst(hs.map(row), contentOf);
      return [r.rows.map((x) => x.character).join(' '), r.moved];
    };
    assert.deepEqual(order(['说', '樂', '乐', '說', '说话', '鱰', '說話']), [
      '樂 乐 說 说 鱰 說話 说话',
      2,
    ]);
    assert.deepEqual(order(['說', '说', '樂', '乐']), ['說 说 樂 乐', 0]);
    // Two rows of the content's headword: after the last of them.
    assert.deepEqual(order(['说', '說', '說']), ['說 說 说', 1]);
    // A headword without a row of its content stays where it is.
    assert.deepEqual(order(['乐', '說']), ['乐 說', 0]);
  });
});
