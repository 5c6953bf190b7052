import { describe, expect, it } from 'vitest';
import { findEntries, searchDefinitions, suggestHeadwords } from '../data/dictionary';

// Every headword of the fixture dictionary, in id order.
const ALL_HEADWORDS = [
  '一',
  '壹',
  '一心',
  '行',
  '行',
  '行人',
  '說',
  '说',
  '汉语',
  '漢語',
  '汉語',
  '曆',
  '歷',
  '無',
  '壞',
  "它's",
  '百分',
  '標記',
  'DNA鏈',
  '樂',
  '乐',
  ...[...'甲乙丙丁戊己庚辛壬癸子'].map((c) => '古' + c),
];

const sorted = (list: string[]) => [...list].sort();

describe('findEntries', () => {
  it.each([
    ['一', ['一', '壹']], // 一 converts to 壹
    ['壹', ['一', '壹']],
    ['汉語', ['汉语', '汉語', '漢語']], // simplified, traditional and the typed mixed form
    ['历', ['曆']], // toTraditional takes the first 历 (曆); 歷 is reached only from its side
    ['歷', ['歷']],
    ['说', ['說', '说']],
    ['沒有', []],
    ['', []],
    [' 一', []], // taken as given, not trimmed
  ])('%s finds %j', async (word, headwords) => {
    expect(sorted((await findEntries(word)).map((e) => e.character))).toEqual(sorted(headwords));
  });

  it('parses the documents, with every field as stored', async () => {
    const [entry] = await findEntries('一心');
    expect(entry).toEqual({
      character: '一心',
      blocks: [
        {
          header: { character: '一心', pronunciation: 'yī xīn' },
          content: [[{ explain: '專心；一意。' }]],
        },
      ],
    });
    const [one] = (await findEntries('一')).filter((e) => e.character === '一');
    expect(one.prefix).toEqual(['～心', '～～如故', '～下']);
    expect(one.link).toBe('～心');
    expect(one.blocks?.[0].header).toMatchObject({ radical: '一', strokes: 1, variant: '弌 壹' });
    expect(one.blocks?.[0].content?.[0][0].subcontent).toHaveLength(2);
  });

  it('gives several rows of one headword as separate entries, in database order', async () => {
    const entries = await findEntries('行');
    expect(entries.map((e) => e.character)).toEqual(['行', '行']);
    expect(entries.map((e) => e.blocks?.map((b) => b.header?.pronunciation))).toEqual([
      ['xíng', 'háng', 'xìng'],
      ['yǎn'],
    ]);
  });

  it.each(['乐', '樂'])(
    'gives the rows in the order of their keys: %s opens on 樂, which holds the content',
    async (word) => {
      // The index orders 乐 (U+4E50) before 樂 (U+6A02); the builder wrote 樂 first.
      expect((await findEntries(word)).map((e) => e.character)).toEqual(['樂', '乐']);
    },
  );

  it('reads a NULL document as an entry holding only its headword', async () => {
    expect(await findEntries('無')).toEqual([{ character: '無' }]);
  });

  it('fails as a whole when a document is not JSON', async () => {
    await expect(findEntries('壞')).rejects.toThrow(SyntaxError);
  });

  it('matches quotes as characters', async () => {
    expect((await findEntries("它's")).map((e) => e.character)).toEqual(["它's"]);
    expect(await findEntries("' OR 1=1 --")).toEqual([]);
  });
});

describe('suggestHeadwords', () => {
  it.each([
    ['一', ['一', '一心', '壹']],
    ['行', ['行', '行', '行人']], // once per row, no de-duplication
    ['汉語', ['汉语', '漢語']], // only the two converted forms; the mixed headword 汉語 is not proposed
    ["'", ["它's"]],
    ["' OR ''='", []],
    ['%', ALL_HEADWORDS], // LIKE meanings are kept
    ['_', ALL_HEADWORDS],
    ['古_', ALL_HEADWORDS.filter((w) => w.startsWith('古'))],
    ['S', ["它's"]], // ASCII letters match regardless of case
  ])('%s proposes %j', async (input, headwords) => {
    expect(sorted(await suggestHeadwords(input))).toEqual(sorted(headwords));
  });
});

describe('searchDefinitions', () => {
  const pairs = async (terms: string[]) =>
    (await searchDefinitions(terms)).map((m) => `${m.character}:${m.explain}`).sort();

  it('gives one match per matching definition, also several for one headword', async () => {
    expect(await pairs(['行'])).toEqual(['行:品行。', '行:行列。', '行:行走。'].sort());
  });

  it('matches any of several terms, each pair once', async () => {
    expect(await pairs(['走', '路'])).toEqual(['行:行走。', '行:道路。', '行人:走路的人。'].sort());
  });

  it.each([
    ["'內'", ["它's:引號'內'的解釋。"]],
    ['100%', ['百分:100%的意思。']],
    ['<B>', ['標記:<b>粗</b>體不是標記。']],
    ['古%11', ['古子:古時第11義。']],
    ['沒有這個', []],
  ])('takes %s as a bound LIKE pattern', async (term, expected) => {
    expect(await pairs([term])).toEqual(expected);
  });

  it('matches every pair for an empty term', async () => {
    const all = await searchDefinitions(['']);
    expect(all).toHaveLength(34); // every Explain row of the fixture
    expect(all.every((m) => typeof m.character === 'string' && typeof m.explain === 'string')).toBe(
      true,
    );
  });

  it('matches nothing for no term', async () => {
    expect(await searchDefinitions([])).toEqual([]);
  });
});
