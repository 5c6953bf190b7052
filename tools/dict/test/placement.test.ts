// Each classical sense under the block of its reading.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import type { FanqieReading } from '../src/fanqie.js';
import { homophoneReading } from '../src/kangxi.js';
import { FormBlocks, placeOf, sameWordReadings } from '../src/placement.js';
import { quotedBlock } from '../src/quotations.js';
import { SenseType } from '../src/entry.js';
import { lineGives, readXuesheng } from '../src/xuesheng.js';
import { of, variants } from './modernReadings.js';
import { tempDir } from './support.js';

describe('placement', () => {
  test('康熙 senses go to the block of their reading; a main reading stays first when its 反切 allows', () => {
    const place = (head: string, paragraph: string, readings: string[], primary: boolean) =>
      readings[
        placeOf(
          {
            reading: homophoneReading(paragraph, of, head, variants),
            primary,
            sense: { explain: '' },
          },
          readings,
          [],
        )
      ];
    const cases: [string, string, string[], boolean, string][] = [
      ['剔', '《唐韻》、《集韻》𡘋他歷切，音惕。《說文》：解也。', ['tī', 'tì'], true, 'tī'],
      [
        '咳',
        '《唐韻》：戸來切；《集韻》：何開切，𡘋音頦。《說文》：小兒笑也。',
        ['hāi', 'hái'],
        true,
        'hái',
      ],
      ['中', '又，《廣韻》𡘋陟仲切，音妕──矢至的曰中。', ['zhōng', 'zhòng'], false, 'zhòng'],
      [
        '乘',
        '《廣韻》、《韻會》：實證切；《集韻》：石證切，𡘋音剩──車也。',
        ['chéng', 'shèng'],
        false,
        'shèng',
      ],
      ['乘', '《唐韻》：食陵切，𡘋音繩。《廣韻》：駕也。', ['chéng', 'shèng'], true, 'chéng'],
      [
        '行',
        '《唐韻》：戸庚切，𡘋音蘅。《說文》：人之步趨也。',
        ['xíng', 'háng', 'héng'],
        true,
        'xíng',
      ],
      ['胖', '《唐韻》𡘋普半切，音判。《說文》：半體肉。', ['pàng', 'pàn'], true, 'pàn'],
      // A homophone without a 反切 names the block itself.
      ['兹', '《篇海》：音慈──龜茲，國名。', ['zī', 'cí'], true, 'cí'],
    ];
    for (const [head, paragraph, readings, primary, want] of cases)
      assert.equal(place(head, paragraph, readings, primary), want, `${head}: ${paragraph}`);
  });

  test('the main paragraph goes to the standard reading unless its 反切 plainly gives another', () => {
    const cases: [string, string, string[], string[], boolean, string][] = [
      // The 反切 spells another reading of the character; its homophone names the standard one.
      ['墨', '《唐韻》：莫北切；《集韻》：密北切，𡘋音默。', ['mò', 'mèi'], [], true, 'mò'],
      [
        '大',
        '《唐韻》：徒蓋切。《正韻》：度柰切，𡘋音汏──小之對。',
        ['dà', 'dài', 'tài'],
        [],
        true,
        'dà',
      ],
      [
        '鳥',
        '《唐韻》：都了切；《集韻》：丁了切，𡘋音蔦。',
        ['niǎo', 'diǎo', 'dǎo'],
        [],
        true,
        'niǎo',
      ],
      // After f the medial went: 甫妄切 is fàng, 扶雨切 fù (a voiced 上 is 去 today).
      [
        '放',
        '《唐韻》𡘋甫妄切，音舫。《說文》：逐也。',
        ['fàng', 'fǎng', 'fāng'],
        [],
        true,
        'fàng',
      ],
      ['父', '《唐韻》：扶雨切；《集韻》：奉甫切，𡘋音輔。', ['fù', 'fǔ'], [], true, 'fù'],
      // A tone alone does not move the main paragraph, unless 漢語大字典 reads that tone as a word.
      ['乎', '《廣韻》：戸吳切；《集韻》：洪孤切，𡘋音湖。', ['hū', 'hú'], ['hū'], true, 'hū'],
      [
        '舍',
        '《廣韻》：始夜切；《集韻》：式夜切，𡘋音赦。',
        ['shě', 'shè'],
        ['shě', 'shè'],
        true,
        'shè',
      ],
      // A homophone the 反切 allows that names another syllable of the character: plainly that
      // reading; the other reading of a 入聲 syllable is the same word read two ways.
      ['盛', '《唐韻》：氏征切；《集韻》：時征切，𡘋音成。', ['shèng', 'chéng'], [], true, 'chéng'],
      ['白', '《唐韻》：旁陌切；《集韻》：薄陌切，𡘋音帛。', ['bái', 'bó'], [], true, 'bái'],
      // Plainly another reading: 樂 五角切 is yuè, whatever the standard lè.
      ['樂', '《唐韻》：五角切；《集韻》：逆角切，𡘋音岳。', ['lè', 'yuè', 'yào'], [], true, 'yuè'],
      // Not the main paragraph: the 反切 alone.
      ['樂', '又，《唐韻》：盧各切，𡘋音洛。', ['yuè', 'lè', 'yào'], [], false, 'lè'],
      // Rhyme books that spell the word apart, one of them the standard reading: the same word.
      [
        '與',
        '《廣韻》：弋諸切；《正韻》：弋渚切；《集韻》、《韻會》：演女切，𡘋音予。《說文》：黨與也。',
        ['yǔ', 'yú', 'yù'],
        [],
        true,
        'yǔ',
      ],
      // Not when the other 反切's lower character has two tones (深 平 and 去): 如深切 is no rèn.
      [
        '任',
        '《唐韻》、《集韻》、《韻會》：如林切；《正韻》：如深切，𡘋音壬──誠篤也。',
        ['rèn', 'rén'],
        ['rèn', 'rén'],
        true,
        'rén',
      ],
    ];
    for (const [head, paragraph, readings, hanyu, primary, want] of cases) {
      const reading = homophoneReading(paragraph, of, head, variants);
      const m = { reading, primary, sense: { type: '康熙', explain: '' } };
      const got = readings[placeOf(m, readings, [], undefined, hanyu)];
      assert.equal(got, want, `${head}: ${paragraph}`);
    }
  });

  test('學生字典 senses go under the reading of their own line', () => {
    const path = join(tempDir(), 'xszd.txt');
    writeFileSync(
      path,
      [
        '**次',
        '-止四切(Tzu)去聲',
        '--次第也。',
        '**重',
        "-柱勇切(Ch'ung)上聲亦讀去聲",
        '--輕之對。',
        '-除容切平聲',
        '--複疊也。',
        '**舍',
        '-試夜切(Shih)去聲',
        '--客館曰舍。',
        '-始野切上聲',
        '--釋也。',
        '**樂',
        '-盧各切(Lo)入聲今讀如勒(Le)',
        '--喜也。',
        '',
      ].join('\n'),
    );
    const own: Record<string, string[]> = {
      次: ['cì', 'zī'],
      重: ['zhòng', 'chóng'],
      舍: ['shě', 'shè'],
      樂: ['lè', 'yuè', 'luò'],
      勒: ['lè'],
    };
    const readingsOf = (c: string) => own[c] ?? of(c);
    const { senses } = readXuesheng(path, readingsOf);
    const placed = [...senses].flatMap(([head, ms]) =>
      ms.map((m) => `${m.sense.explain} ${own[head][placeOf(m, own[head], [])]}`),
    );
    assert.deepEqual(placed, [
      // 止四切 is a misprint of 七四切; "Tzu" lost its aspiration mark: 去聲 cì.
      '次第也。 cì',
      '輕之對。 zhòng',
      '複疊也。 chóng',
      '客館曰舍。 shè',
      '釋也。 shě',
      '喜也。 lè',
    ]);
    assert.ok(lineGives('試夜切(Shih)去聲', 'shè', '舍', readingsOf));
    assert.ok(!lineGives('試夜切(Shih)去聲', 'shě', '舍', readingsOf));
  });

  test("a main paragraph that only names the word it is the same as goes to that word's reading, and the entry does not open there", () => {
    const fb = new FormBlocks(
      (pronunciation) => ({ character: '嫩', pronunciation }),
      ['nèn', 'ruǎn'],
      [],
    );
    const sense = { type: SenseType.kangxi, explain: '《字彙》與媆同。' };
    fb.add({ primary: true, sense }, { ...sense }, (c) => (c === '媆' ? 'ruǎn' : undefined));
    assert.equal(fb.blocks[1].content.length, 1);
    assert.equal(fb.main, undefined);
    // One with a reading of its own opens the entry.
    const read = { type: SenseType.kangxi, explain: '《唐韻》：奴困切。' };
    const reading = { bare: new Set(['nen']), tones: [4], exact: true };
    fb.add({ primary: true, reading, sense: read }, { ...read }, () => undefined);
    assert.equal(fb.main, fb.blocks[0]);
  });

  test("a reading the Ministry gives only as the standard one's 又音, 讀音 or 語音 keeps the main paragraph off it", () => {
    const cases: [string, string, string[], string[], string][] = [
      ['畝', '《唐韻》：莫厚切。', ['mǔ', 'mǒu'], ['mǔ', '（又音）mǒu'], 'mǔ'],
      ['車', '《廣韻》：九魚切。', ['chē', 'jū'], ['（語音）chē', '（讀音）jū'], 'chē'],
      // Another word: the Ministry reads it without a label.
      ['樂', '《唐韻》：五角切。', ['lè', 'yuè', 'yào'], ['yuè', 'lè', 'yào', 'lào'], 'yuè'],
      // The Ministry does not give the standard reading: its label says nothing of it.
      ['樂', '《唐韻》：五角切。', ['lè', 'yuè', 'yào'], ['（又音）yuè'], 'yuè'],
    ];
    for (const [head, paragraph, readings, ministry, want] of cases) {
      const reading = homophoneReading(paragraph, of, head, variants);
      const m = { reading, primary: true, sense: { type: '康熙', explain: '' } };
      const same = sameWordReadings(ministry, readings[0]);
      const got = readings[placeOf(m, readings, [], undefined, [], [], same)];
      assert.equal(got, want, `${head}: ${ministry.join(',')}`);
    }
  });

  test("a 反切 that no dictionary reads in its own tone takes 漢語大字典's other tone of the syllable, unless that is toneless or another 反切's", () => {
    const level = (bare: string): FanqieReading => ({
      bare: new Set([bare]),
      tones: [1],
      exact: true,
    });
    const voicedLevel = (bare: string): FanqieReading => ({
      bare: new Set([bare]),
      tones: [2],
      exact: true,
    });
    const place = (
      r: FanqieReading,
      readings: string[],
      hanyu: string[],
      guangyun: FanqieReading[] = [],
    ) =>
      readings[
        placeOf(
          { reading: r, primary: false, sense: { explain: '' } },
          readings,
          [],
          undefined,
          hanyu,
          guangyun,
        )
      ];
    // 於 央居切 spells yū, which only a surname keeps; 漢語大字典 reads it yú.
    assert.equal(place(level('yu'), ['yú', 'wū', 'yū'], ['wū', 'yú']), 'yú');
    // 苜蓿's toneless xu is no reading of 息逐切.
    assert.equal(
      place({ bare: new Set(['xu']), tones: [4], exact: true }, ['xù', 'xu'], ['xu']),
      'xù',
    );
    // 泭 防無切 fú beside 芳無切 fū: the other 反切 spells fū, so fú stays fú.
    assert.equal(place(voicedLevel('fu'), ['fú', 'fū'], ['fū'], [level('fu')]), 'fú');
  });

  test('a clause goes where a source quotes it: the clause or a phrase of it with the headword, under one reading only', () => {
    // 行: 康熙's 戸浪切 paragraph quotes 子路行行如也, the Ministry's xíng 行有死人 and 寸步難行.
    const fb = new FormBlocks(
      (pronunciation) => ({ character: '行', pronunciation }),
      ['xíng', 'hàng', 'háng'],
      [],
    );
    const [xing, hang, hang2] = fb.blocks;
    xing.content.push(
      [
        {
          type: '名',
          explain: '道路。',
          examples: ['《詩經．小雅．小弁》：「行有死人，尚或墐之。」'],
        },
      ],
      [{ type: '動', explain: '走。', examples: ['如：「直行」、「寸步難行」。'] }],
      [{ type: '名', explain: '田野。', examples: ['《詩經》：「我行其野。」'] }],
    );
    hang.content.push([
      {
        type: SenseType.kangxi,
        explain: '《韻會》：行行，剛健貌。',
        examples: ['《論語》：子路行行如也。〔註〕剛強之貌。景行行止'],
      },
    ]);
    // Placed for want of a reading: its quotation names no reading.
    const m = {
      reading: { bare: new Set(['qian']), tones: [2], exact: true },
      sense: {
        type: SenseType.kangxi,
        explain: '又，《集韻》：乎監切。',
        examples: ['《詩》：明日遂行。'],
      },
    };
    fb.add(m, { ...m.sense }, () => undefined);
    hang2.content.push([
      { type: SenseType.kangxi, explain: '列也。', examples: ['《左傳》：我行其野。'] },
    ]);
    const folded: Record<string, string> = { 难: '難', 远: '遠', 无: '無' };
    const ctx = { fold: (t: string) => t.replace(/[难远无]/g, (c) => folded[c]) };
    const where = (clause: string) => {
      const b = quotedBlock(ctx, fb, fb.blocks, clause, '行');
      return !b ? undefined : 'leftOut' in b ? b.leftOut : b.header.pronunciation;
    };
    const cases: [string, string | undefined][] = [
      ['子路，行行如也', 'hàng'],
      ['行有死人，尚或墐之', 'xíng'],
      // A phrase of the source within a longer clause, in either script.
      ['寸步难行而远无止', 'xíng'],
      ['寸步難行，遠無止', 'xíng'],
      // Too short a phrase to name a passage; the commentary is no quotation.
      ['直行其道也', undefined],
      ['景行行止', undefined],
      ['明日遂行', undefined],
      // Quoted under two readings: neither.
      ['我行其野', 'quoted under several readings'],
    ];
    for (const [clause, want] of cases) assert.equal(where(clause), want, clause);
  });
});
