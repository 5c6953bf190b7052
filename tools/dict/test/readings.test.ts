// The readings the sources give: a 反切 read with 廣韻's categories, a homophone, a commentary's note.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { allows, fanqieMandarin } from '../src/fanqie.js';
import { homophoneReading, noteReading } from '../src/kangxi.js';
import { fanqieReading } from '../src/pinyin.js';
import { of, variants } from './modernReadings.js';

describe('readings', () => {
  test('a 反切 gives the tones of its Middle Chinese category and the letters Mandarin made of it', () => {
    const cases: [string, string, string, string[], number[]][] = [
      ['乘', '食', '陵', ['sheng', 'cheng'], [2]],
      ['乘', '實', '證', ['sheng', 'cheng'], [4]],
      ['中', '陟', '仲', ['zhong'], [4]],
      // A voiceless 入 took any tone: 剔 tī, 惕 tì.
      ['剔', '他', '歷', ['ti'], [1, 2, 3, 4]],
      // A voiced level tone is 2, the upper character found through its variant.
      ['咳', '戸', '來', ['hai'], [2]],
      // The open second division of a velar or laryngeal may take a medial i.
      ['行', '戶', '庚', ['heng', 'xing'], [2]],
      // An upper character palatalised since (下 xià) before a final that was not: 下孟切 xìng.
      ['行', '下', '孟', ['heng', 'xing'], [4]],
      ['胖', '普', '半', ['pan'], [4]],
      // A lower character read with w today: its final after an initial is ui (垂 chuí).
      ['垂', '是', '爲', ['shui', 'chui'], [2]],
    ];
    for (const [head, upper, lower, bare, tones] of cases) {
      const r = fanqieMandarin(head, upper, lower, of, variants)!;
      assert.deepEqual([...r.bare].sort(), [...bare].sort(), head + upper + lower);
      assert.deepEqual(r.tones, tones, head + upper + lower);
      assert.ok(r.exact);
    }
    // After b p m f the medial went: 甫妄切 fàng, 扶雨切 fù (雨 yǔ spells no "fü").
    for (const [head, upper, lower, reading] of [
      ['放', '甫', '妄', 'fàng'],
      ['父', '扶', '雨', 'fù'],
    ])
      assert.ok(allows(fanqieMandarin(head, upper, lower, of, variants)!, reading), head);
    // Without 廣韻 data on a character the modern readings alone guess, and say so.
    assert.equal(fanqieMandarin('㐀', '𠀀', '𠀁', of)?.exact, undefined);
  });

  test('康熙: a reading paragraph names its reading by a homophone', () => {
    const readings: Record<string, string[]> = { 岳: ['yuè'], 壹: ['yī'], 勞: ['láo', 'lào'] };
    const of = (c: string) => readings[c] ?? [];
    const cases: [string, { bare: string; tone: number } | undefined][] = [
      [
        '《唐韻》：五角切；《集韻》、《韻會》、《正韻》：逆角切，𡘋音岳。《說文》：五聲八音總名。',
        { bare: 'yue', tone: 4 },
      ],
      ['《唐韻》：魯刀切，音勞。', { bare: 'lao', tone: 2 }],
      ['《廣韻》：於悉切，音壹。', { bare: 'yi', tone: 1 }],
      ['《說文》：五聲八音之總名。', undefined],
      ['《集韻》：音某。', undefined],
    ];
    for (const [paragraph, want] of cases) {
      const r = homophoneReading(paragraph, of);
      assert.deepEqual(r && { bare: [...r.bare][0], tone: r.tones[0] }, want, paragraph);
    }
  });

  test('康熙: readings by homophone in every punctuation, else by 反切', () => {
    const readings: Record<string, string[]> = {
      妕: ['zhòng'],
      陟: ['zhì'],
      仲: ['zhòng'],
      弓: ['gōng'],
      徒: ['tú'],
      紅: ['hóng'],
    };
    const of = (c: string) => readings[c] ?? [];
    const cases: [string, string, number[]][] = [
      ['又，《廣韻》、《集韻》、《韻會》𡘋陟仲切，音妕──矢至的曰中。', 'zhong', [4]],
      // The tone follows the initial's voicing in 廣韻, not the lower character's tone today.
      ['《唐韻》：陟弓切', 'zhong', [1]],
      ['《唐韻》：徒紅切', 'tong', [2]],
    ];
    for (const [paragraph, bare, tones] of cases) {
      const r = homophoneReading(paragraph, of);
      assert.ok(r?.bare.has(bare), `${paragraph}: ${[...(r?.bare ?? [])]}`);
      assert.deepEqual(r?.tones, tones, paragraph);
    }
    // Velars before i became palatals: 古 gǔ + 賢 xián → jian.
    assert.ok(fanqieReading('gǔ', 'xián')!.bare.has('jian'));
  });

  test('a cited commentary that reads the headword places its sense, unless it calls the reading wrong', () => {
    const cases: [string, string, string[] | undefined][] = [
      ['父', '《春秋》：盟于武父。〔釋文〕音甫，有父字者，皆同甫音。', ['fǔ']],
      ['喜', '〔註〕喜叶音羲。', undefined],
      ['比', '比部，官名。《正韻》音皮，誤。', undefined],
    ];
    for (const [head, paragraph, like] of cases)
      assert.deepEqual(noteReading(paragraph, head, of)?.like, like, paragraph);
  });
});
