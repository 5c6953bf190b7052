// What a reader meets first: quotations that quote their headword, the classics on the rows of
// characters written alike in both scripts, the noise left out, the first screen of a reverse
// look-up and the first chips. Text rules as tables; then a small dictionary from the real
// sources; then, when ./test has built it, the full file.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';
import { build } from '../src/build.js';
import { clauses } from '../src/classics.js';
import { figureLines, quotationFigures, readFigureInput } from '../src/readerFigures.js';
import { alternate } from '../src/chips.js';
import type { Entry } from '../src/entry.js';
import { numberedReading } from '../src/numbered.js';
import { definitionCore, explainOrder, glossTier, withoutNumbering } from '../src/order.js';
import { findUnihanDir, readUnihan } from '../src/unihan.js';
import { withoutModernLines, xueshengSense } from '../src/xuesheng.js';
import { type Doc, query, sourcesDir, tempDir } from './support.js';

describe('text rules', () => {
  test("a clause never begins or ends inside an editor's note of the text", () => {
    const cases: [string, string[]][] = [
      [
        '快然自足，不知老之將至。(不知老之將至 一作：曾不知老之將至)及其所之既倦，情隨事遷',
        ['快然自足，不知老之將至', '及其所之既倦，情隨事遷'],
      ],
      // A note left open at the end of a paragraph, and its end at the start of the next.
      ['臣少多疾病，九歲不行。(愍 一作：憫 煢煢', ['臣少多疾病，九歲不行']],
      ['煢煢)外無期功強近之親', ['外無期功強近之親']],
      ['晉侯求之，不獲，以綿上（地名）為之田', ['晉侯求之，不獲，以綿上為之田']],
    ];
    for (const [text, want] of cases) assert.deepEqual(clauses(text), want, text);
  });

  test('a 學生字典 gloss of a quotation stays beside it; what goes on with the sense stays in the definition', () => {
    const cases: [string, string, string[]][] = [
      [
        '代名詞。（孟子）「湯使人問之」。言使人問葛伯也。（論語）「學而時習之」。言時習其所學者也。',
        '代名詞。',
        ['《孟子》：湯使人問之——言使人問葛伯也。', '《論語》：學而時習之——言時習其所學者也。'],
      ],
      [
        '料度也。（論語）「億則屢中」。猶俗言猜著也。',
        '料度也。',
        ['《論語》：億則屢中——猶俗言猜著也。'],
      ],
      // 又… goes on with the sense.
      [
        '回飛也。（論語）「翔而後集」。又翱翔。謂游戲也。',
        '回飛也。又翱翔。謂游戲也。',
        ['《論語》：翔而後集'],
      ],
      [
        '次第也。（孟子）「長幼有序」。又序班、序齒。謂依次第排列也。',
        '次第也。又序班、序齒。謂依次第排列也。',
        ['《孟子》：長幼有序'],
      ],
    ];
    for (const [text, explain, examples] of cases) {
      const s = xueshengSense(text);
      assert.equal(s.explain, explain, text);
      assert.deepEqual(s.examples, examples, text);
    }
  });

  test('the lines the transcription of 學生字典 added after 1915 are left out', () => {
    const cases: [string, string][] = [
      ['國名。朝鮮民主主義人民共和國的簡稱。', ''],
      ['我國之稱。我國古稱華夏。今稱中華人民共和國。', '我國之稱。我國古稱華夏。'],
      ['國名。丹麥之簡稱。在歐洲西北。', '國名。丹麥之簡稱。在歐洲西北。'],
    ];
    for (const [text, want] of cases) assert.equal(withoutModernLines(text), want, text);
  });
});

describe('the first screen of a reverse look-up', () => {
  test("a definition is measured without 說文's notes on the shape and the citations after it", () => {
    // Definition, its gloss, its tier (0: one or two characters).
    const cases: [string, string, number][] = [
      ['《說文》：憂也。从心秋聲。', '《說文》：憂也。', 0],
      ['《說文》：死也。从歺朱聲。漢令曰：“蠻夷長有罪，當殊之。”', '《說文》：死也。', 0],
      ['《說文》：美也。从玉旬聲。一曰玉器。讀若宣。', '《說文》：美也。一曰玉器。', 1],
      ['死亡。', '死亡。', 0],
      // The causative says what is done to someone: 殺死 is "to kill".
      ['殺死。', '殺死。', 1],
      // A variant's pointer names a form of the term: after the words that mean it.
      ['同「死」。', '同「死」。', 1],
      ['《字彙補》：同死。', '《字彙補》：同死。', 1],
      ['同類也。', '同類也。', 0],
      ['《說文》：澌也，人所離也。从歺从人。凡死之屬皆从死。', '《說文》：澌也，人所離也。', 1],
    ];
    for (const [text, core, tier] of cases) {
      assert.equal(definitionCore(text), core, text);
      assert.equal(glossTier(text), tier, text);
    }
    assert.equal(withoutNumbering('(1)殺死。'), withoutNumbering('殺死'));
  });

  test("characters' glosses first, each row's first before its second; a note on the shape finds its row last", () => {
    const row = (
      character: string,
      ...explains: [string, string][]
    ): { character: string; entry: Entry } => ({
      character,
      entry: {
        blocks: [
          {
            header: { character, pronunciation: 'x' },
            content: explains.map(([type, explain]) => [{ type, explain }]),
          },
        ],
      },
    });
    const rows = [
      row('亡', ['說文', '《說文》：逃也。从入从𠃊。'], ['康熙', '死也。']),
      row('殪', ['說文', '《說文》：死也。从歺壹聲。'], ['名', '死亡。'], ['康熙', '(1)死亡。']),
      row('屍', ['說文', '《說文》：終主。从尸从死。']),
      row('殛', ['動', '殺死。']),
      row('歿', ['說文', '《說文》：終也。'], ['康熙', '死。']),
      row('身亡', ['動', '死亡。']),
    ];
    const found = explainOrder(rows)
      .filter((d) => d.text.includes('死'))
      .map((d) => `${rows[d.row].character} ${d.text}`);
    assert.deepEqual(found, [
      '亡 死也。',
      '殪 《說文》：死也。',
      '歿 死。',
      '殪 死亡。',
      '身亡 死亡。',
      '殛 殺死。',
      '殪 《說文》：死也。从歺壹聲。',
      '殪 (1)死亡。',
      '屍 《說文》：終主。从尸从死。',
    ]);
    // A row's gloss waits for the other rows' first ones only when an earlier gloss of the row
    // shares a character with it (a term would find both), or when it holds the headword itself.
    const more = [
      row('好', ['說文', '美也。']),
      row('嘉', ['說文', '美也。'], ['康熙', '美也。善也。']),
      row('佳', ['說文', '善也。'], ['學生字典', '美、好。']),
      row('憂', ['說文', '愁也。'], ['康熙', '居喪曰憂。']),
      row('愁', ['說文', '憂也。']),
    ];
    const look = (term: string) =>
      explainOrder(more)
        .filter((d) => d.text.includes(term))
        .map((d) => `${more[d.row].character} ${d.text}`);
    assert.deepEqual(look('美'), ['好 美也。', '嘉 美也。', '佳 美、好。', '嘉 美也。善也。']);
    assert.deepEqual(look('憂'), ['愁 憂也。', '憂 居喪曰憂。']);
  });
});

describe('chips and notes', () => {
  test('two orders of the chips are taken in turn, each word once', () => {
    assert.deepEqual(alternate(['不惑', '不朽', '不能'], ['不能', '不可', '不惑']), [
      '不惑',
      '不能',
      '不朽',
      '不可',
    ]);
  });

  test("a Ministry's sense naming a reading by its number gets that reading", () => {
    const moe = new Map([
      [
        '他',
        [
          { pinyin: 'tā', senses: [] },
          { pinyin: '（又音）tuō', senses: [] },
        ],
      ],
      ['咱', [{ pinyin: 'zán', senses: [] }]],
    ]);
    const cases: [string, string | undefined][] = [
      ['(一)之又音。', '(一) tā'],
      ['(二)之讀音。', '(二) tuō'],
      ['我。同「咱」(一)。', '「咱」(一) zán'],
      ['(三)之又音。', undefined],
      ['他人。', undefined],
    ];
    for (const [text, want] of cases) assert.equal(numberedReading(text, '他', moe), want, text);
  });
});

const chars = (
  '他 之 而 行 曆 歷 历 鬚 須 须 穫 獲 获 只 隻 為 爲 为 朝 死 殛 歿 煞 亡 卒 憂 忧 愁 子 弟 獅 不 ' +
  '听 聽 宁 寧 价 價 斗 鬥'
).split(' ');
const words = '弟子 獅子 孟子 不可 不能 不知 不惑 不朽 殺死 死亡'.split(' ');

describe(
  'a subset built with the optional sources',
  { skip: !sourcesDir && 'no sources folder' },
  () => {
    let out: string;
    let report: string;
    const doc = (c: string): Doc =>
      JSON.parse(
        query<{ json: string }>(
          out,
          'SELECT json FROM Dictionary WHERE character = ? ORDER BY id',
          c,
        )[0].json,
      ) as Doc;
    const quotations = (c: string) =>
      (doc(c).blocks ?? []).flatMap((b) =>
        b.content.flat().flatMap((s) => (s.type === '書證' ? (s.examples ?? []) : [])),
      );
    before(() => {
      out = join(tempDir(), 'dict.db');
      report = build({
        out,
        sourcesDir,
        subset: new Set([...chars, ...words]),
        log: () => {},
      }).report;
    });

    test('a quotation quotes its headword as written, never a form that folds with it', () => {
      // Row, and a line that must not be on it (it quotes another character).
      const never: [string, string][] = [
        ['曆', '歷'],
        ['鬚', '須臾'],
        ['只', '形單影隻'],
        ['穫', '獲'],
      ];
      for (const [c, text] of never)
        assert.ok(!quotations(c).some((x) => x.includes(text)), `${c}: ${text}`);
      for (const c of chars)
        for (const x of quotations(c))
          assert.ok(x.replace(/^[^：]*：/, '').includes(c), `${c}: ${x}`);
      assert.match(
        report,
        /quotation lines of the classics \d+; without their headword 0 on 0 rows/,
      );
    });

    test('clauses written alike in both scripts serve the traditional rows, under a traditional title', () => {
      // Row, and the book it must quote from a text stored in simplified characters.
      const cases: [string, RegExp][] = [
        ['之', /^《論語·學而》：/],
        ['而', /^《論語·/],
        // Placed where 康熙 or the Ministry quotes it: 子路，行行如也 (hàng), 行有死人 (xíng).
        ['行', /^《(論語|詩經)·/],
      ];
      for (const [c, book] of cases)
        assert.ok(
          quotations(c).some((x) => book.test(x)),
          c,
        );
      // Never a clause with a character the scripts write otherwise, nor a simplified title.
      for (const c of ['之', '而', '行', '死', '子', '不'])
        for (const x of quotations(c)) {
          assert.doesNotMatch(x, /[学为论语诗经辞时习说乐]/, `${c}: ${x}`);
        }
      // 为 keeps the books stored in simplified characters, titles as stored.
      assert.ok(quotations('为').some((x) => x.includes('为')));
    });

    test("a simplified character opens on its standard reading when 康熙's is an old word of its shape only", () => {
      const opening = (c: string) => doc(c).blocks![0].header.pronunciation;
      const has = (c: string, r: string, type: string) =>
        doc(c).blocks!.some(
          (b) => b.header.pronunciation === r && b.content.flat().some((s) => s.type === type),
        );
      // 听 yǐn 笑貌, 宁 zhù, 价 jiè: no reading of 聽 寧 價, and no traditional book writes them.
      for (const [c, standard, old] of [
        ['听', 'tīng', 'yǐn'],
        ['宁', 'níng', 'zhù'],
        ['价', 'jià', 'jiè'],
      ]) {
        assert.equal(opening(c), standard, c);
        assert.ok(has(c, old, '康熙'), `${c} keeps ${old}`);
      }
      // 斗 dǒu is the books' own word.
      assert.equal(opening('斗'), 'dǒu');
    });

    test('no 解字 note naming its own row; the transcription’s modern lines are gone', () => {
      const shapes = (c: string) =>
        (doc(c).blocks ?? []).flatMap((b) =>
          b.content.flat().flatMap((s) => ((s.type ?? '').startsWith('解字') ? [s.explain] : [])),
        );
      assert.ok(shapes('爲').includes('今通作為。'), '爲 keeps its note');
      assert.ok(!shapes('為').includes('今通作為。'), '為 does not point at itself');
      assert.ok(!JSON.stringify(doc('朝')).includes('人民共和國'));
      // The gloss of 學生字典 stays beside its quotation.
      assert.ok(
        JSON.stringify(doc('之')).includes('《孟子》：湯使人問之——言使人問葛伯也。'),
        '之: the gloss beside its quotation',
      );
      // 他 tuō: "(一)之又音。" says which reading (一) is.
      const tuo = doc('他')
        .blocks!.flatMap((b) => b.content.flat())
        .find((s) => s.explain === '(一)之又音。');
      assert.deepEqual(tuo?.subcontent, [{ type: '音', explain: '(一) tā' }]);
    });
  },
);

describe('the full dictionary', { skip: !process.env.DICT_FULL_DB && 'not built' }, () => {
  const input = () =>
    readFigureInput(process.env.DICT_FULL_DB!, readUnihan(findUnihanDir(sourcesDir)));
  test('prints the figures of what a reader meets first; no quotation line without its headword', () => {
    const all = input();
    for (const line of figureLines(all).split('\n')) console.log(`# figures ${line.trim()}`);
    assert.match(
      quotationFigures(all),
      /without their headword 0 on 0 rows; cut inside an editor's note 0/,
    );
    const chips = (c: string) => {
      const e = all.rows.find((r) => r.character === c)!.entry;
      return [...(e.prefix ?? []), ...(e.related ?? [])].map((w) => w.replace(/～+/g, c));
    };
    // Row, words that must be among its chips in this order.
    const cases: [string, string[]][] = [
      ['子', ['弟子']],
      ['不', ['不可', '不能', '不知', '不惑', '不朽']],
    ];
    for (const [c, words] of cases)
      for (const w of words) assert.ok(chips(c).includes(w), `${c}: ${w}`);
    const at = (c: string, w: string) => chips(c).indexOf(w);
    assert.ok(at('子', '獅子') < 0 || at('子', '弟子') < at('子', '獅子'), '弟子 before 獅子');
    // A name of today comes after the words that are no names.
    const ye = chips('也');
    assert.ok(ye.indexOf('也門') < 0 || ye.indexOf('也門') > ye.indexOf('也好'), ye.join(' '));
  });
});
