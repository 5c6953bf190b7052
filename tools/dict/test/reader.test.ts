// What a reader meets first: quotations that quote their headword, the classics on the rows of
// characters written alike in both scripts, the noise left out, the first screen of a reverse
// look-up and the first chips. Text rules as tables; then a small dictionary from the real
// sources; then, when ./test has built it, the full file.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';
import { build } from '../src/build.js';
import { clauses } from '../src/classics.js';
import { figureLines, quotationFigures, readFigureInput } from '../src/figures.js';
import { definitionRanks, glossTier } from '../src/order.js';
import { findUnihanDir, readUnihan } from '../src/unihan.js';
import { withoutModernLines, xueshengSense } from '../src/xuesheng.js';
import { type Doc, query, sourcesDir, tempDir } from './support.js';

describe('text rules', () => {
  test("a clause never begins or ends inside an editor's note of the text", () => {
    const cases: [string, string[]][] = [
      [
        '雖趣舍萬殊，靜躁不同，快然自足，不知老之將至。(不知老之將至 一作：曾不知老之將至)及其所之既倦，情隨事遷',
        ['雖趣舍萬殊，靜躁不同，快然自足，不知老之將至', '及其所之既倦，情隨事遷'],
      ],
      // A note left open at the end of a paragraph, and its end at the start of the next.
      ['臣少多疾病，九歲不行。(愍 一作：憫 煢煢', ['臣少多疾病，九歲不行']],
      ['煢煢)外無期功強近之親', []],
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

const chars =
  '之 而 行 曆 歷 历 鬚 須 须 穫 獲 获 只 隻 為 爲 为 朝 死 殛 歿 煞 亡 卒 憂 忧 愁 子 弟 獅 不'.split(
    ' ',
  );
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
      ];
      for (const [c, book] of cases)
        assert.ok(
          quotations(c).some((x) => book.test(x)),
          c,
        );
      // Never a clause with a character the scripts write otherwise, nor a simplified title.
      for (const c of ['之', '而', '行', '死', '子', '不'])
        for (const x of quotations(c)) {
          assert.doesNotMatch(x, /[学为论语诗经楚辞时习说乐后于]/, `${c}: ${x}`);
        }
      // 为 keeps the books stored in simplified characters, titles as stored.
      assert.ok(quotations('为').some((x) => x.includes('为')));
    });

    test('no 解字 note naming its own row; the transcription’s modern lines are gone', () => {
      const shapes = (c: string) =>
        (doc(c).blocks ?? []).flatMap((b) =>
          b.content.flat().flatMap((s) => ((s.type ?? '').startsWith('解字') ? [s.explain] : [])),
        );
      assert.ok(shapes('爲').includes('今通作為。'), '爲 keeps its note');
      assert.ok(!shapes('為').includes('今通作為。'), '為 does not point at itself');
      assert.ok(!JSON.stringify(doc('朝')).includes('人民共和國'));
    });
  },
);

describe('the full dictionary', { skip: !process.env.DICT_FULL_DB && 'not built' }, () => {
  test('prints the figures of what a reader meets first; no quotation line without its headword', () => {
    const input = readFigureInput(process.env.DICT_FULL_DB!, readUnihan(findUnihanDir(sourcesDir)));
    for (const line of figureLines(input).split('\n')) console.log(`# figures ${line.trim()}`);
    assert.match(
      quotationFigures(input),
      /without their headword 0 on 0 rows; cut inside an editor's note 0/,
    );
  });
});

// Keeps the imports of the rules tested further on in use while they are being written.
void glossTier;
void definitionRanks;
