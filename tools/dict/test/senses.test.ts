// The senses the sources' texts give: 康熙, 學生字典, the Ministry, and the noise left out.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { kangxiSense } from '../src/kangxi.js';
import { plainText } from '../src/material.js';
import { moeReading, parseMoe } from '../src/moe.js';
import { dropRepeats, isFanqieNote, isRhymeNote, isSelfVariant } from '../src/noise.js';
import { xueshengSense } from '../src/xuesheng.js';

describe('senses of the sources', () => {
  test('康熙: citations of dictionaries define, citations of other books exemplify', () => {
    const s = kangxiSense(
      '又，《廣韻》：同也。《禮．樂記》：禮樂𠛬政，其極一也。《史記．儒林傳》：韓生推《詩》之意，然其歸一也。〔註〕一者，同也。',
    );
    assert.deepEqual(s, {
      type: '康熙',
      explain: '《廣韻》：同也。',
      examples: [
        '《禮．樂記》：禮樂𠛬政，其極一也。',
        '《史記．儒林傳》：韓生推《詩》之意，然其歸一也。〔註〕一者，同也。',
      ],
    });
    // Without any dictionary citation the first quotation carries the sense.
    assert.deepEqual(kangxiSense('又，《莊子．養生主》：庖丁解牛。杜甫詩：畦丁負籠至。'), {
      type: '康熙',
      explain: '《莊子．養生主》：庖丁解牛。杜甫詩：畦丁負籠至。',
    });
    assert.equal(kangxiSense('又，'), undefined);
  });

  test('學生字典: quotations become examples, the definition stays', () => {
    // The gloss of the quotation (謂將適楚也) stays beside it.
    assert.deepEqual(xueshengSense('往也。（孟子）「縢文公將之楚」。謂將適楚也。'), {
      type: '學生字典',
      explain: '往也。',
      examples: ['《孟子》：縢文公將之楚——謂將適楚也。'],
    });
    assert.deepEqual(xueshengSense('同也。（中庸）及其成功一也。'), {
      type: '學生字典',
      explain: '同也。',
      examples: ['《中庸》：及其成功一也。'],
    });
    assert.deepEqual(xueshengSense('丁丁。伐木聲。見（詩經）。'), {
      type: '學生字典',
      explain: '丁丁。伐木聲。見（詩經）。',
    });
    // A quotation without 「」 runs to the next book, not to the first 。 (乎).
    assert.deepEqual(xueshengSense('語助。疑詞。（論語）君子者乎。色莊者乎。'), {
      type: '學生字典',
      explain: '語助。疑詞。',
      examples: ['《論語》：君子者乎。色莊者乎。'],
    });
    assert.deepEqual(
      xueshengSense('於也。（中庸）所求乎臣…所求乎子。（孟子）「反求諸己而已矣」。'),
      {
        type: '學生字典',
        explain: '於也。',
        examples: ['《中庸》：所求乎臣…所求乎子。', '《孟子》：反求諸己而已矣'],
      },
    );
  });

  test('康熙: a reading is no sense; a 叶韻 note is no reading', () => {
    // A paragraph that only gives a reading yields no sense, or yields to its citation.
    assert.equal(
      kangxiSense('《唐韻》：陟弓切；《集韻》、《韻會》、《正韻》：陟隆切，𡘋音忠。'),
      undefined,
    );
    assert.equal(kangxiSense('《五音篇海》：音梵。'), undefined);
    assert.deepEqual(kangxiSense('《轉註古音》：音發。《詩．小雅》：廢爲殘賊。'), {
      type: '康熙',
      explain: '《詩．小雅》：廢爲殘賊。',
    });
    const cases: [string, boolean][] = [
      ['又，《韻補》叶陟良切，音章──師古曰：古讀中爲章。', true],
      ['又，叶諸仍切，音征。', true],
      ['又，《廣韻》、《集韻》、《韻會》𡘋陟仲切，音妕──矢至的曰中。', false],
    ];
    for (const [text, rhyme] of cases) assert.equal(isRhymeNote(text), rhyme, text);
  });

  test('noise: 段注 反切 notes, English variants of the headword itself, repeated senses', () => {
    const notes: [string, boolean][] = [
      ['段注：戶庚切。十部。', true],
      ['時掌時亮二切。古音第十部。', true],
      ['息移切。字林弋爾反。十六部。', true],
      ['方六切。古音在一部。', true],
      ['食鄰切。', true],
      ['段注：各本奪二字。今補。', false],
    ];
    for (const [note, noise] of notes) assert.equal(isFanqieNote(note), noise, note);
    assert.ok(isSelfVariant('variant of 說', '說'));
    assert.ok(isSelfVariant('(old) variant of 說', '說'));
    assert.ok(!isSelfVariant('variant of 悅', '說'));
    const block = {
      header: { character: '一', pronunciation: 'yī' },
      content: [
        [{ type: '康熙', explain: '同也。' }],
        [{ type: '康熙', explain: '同也。' }],
        [{ type: '英譯', explain: 'one' }],
      ],
    };
    dropRepeats(block);
    assert.deepEqual(block.content, [
      [{ type: '康熙', explain: '同也。' }],
      [{ type: '英譯', explain: 'one' }],
    ]);
  });

  test('the Ministry: one sense per definition, its text unchanged', () => {
    const line = JSON.stringify({
      title: '說',
      heteronyms: [
        {
          bopomofo: 'ㄩㄝˋ',
          pinyin: 'yuè',
          definitions: [
            {
              def: '喜悅。',
              link: ['通「悅」。'],
              quote: ['《論語．學而》：「學而時習之，不亦說乎！」'],
              type: '動',
            },
          ],
        },
        { bopomofo: 'ㄕㄨㄟˋ', pinyin: '（讀音）shuì', definitions: [] },
        {
          pinyin: 'yù',
          definitions: [
            { def: '', link: ['同「玉」。'], quote: ['《廣韻》：「玉，說文本作王。」'] },
            { def: '', type: '動' },
            { def: '予{[8eef]}所用', quote: ['{[8e40]}{[8e41]}'] },
          ],
        },
        {
          pinyin: 'jūn zǐ',
          definitions: [{ def: '才德出眾的人。', synonyms: '正人', antonyms: '小人' }],
        },
      ],
    });
    const { entries, placeholders, emptyDefs, textless } = parseMoe([
      line,
      JSON.stringify({ title: '{[8e40]}', heteronyms: [] }),
    ]);
    assert.equal(placeholders, 4);
    assert.equal(emptyDefs, 2);
    assert.equal(textless, 1);
    assert.deepEqual(entries.get('說'), [
      {
        pinyin: 'yuè',
        senses: [
          {
            type: '動',
            explain: '喜悅。',
            examples: ['通「悅」。', '《論語．學而》：「學而時習之，不亦說乎！」'],
          },
        ],
      },
      {
        pinyin: 'yù',
        senses: [
          // An empty definition keeps what it carries; one without any text has nothing to show.
          { explain: '同「玉」。', examples: ['《廣韻》：「玉，說文本作王。」'] },
          // A glyph outside Unicode shows as 〓.
          { explain: '予〓所用', examples: ['〓〓'] },
        ],
      },
      {
        pinyin: 'jūn zǐ',
        senses: [{ explain: '才德出眾的人。', examples: ['相似詞：正人', '相反詞：小人'] }],
      },
    ]);
    assert.equal(moeReading('（讀音）shuì'), 'shuì');
    assert.equal(moeReading('shén me\u3000（又音）'), 'shén me');
  });

  test('markup and glyph descriptions do not reach the text', () => {
    assert.equal(plainText('祀或从異<span>[<span>異</span>]</span>。'), '祀或从異[異]。');
    assert.equal(
      plainText('［解字］本从短畫作+KAGE+u2ff0丨一.mincho++。今通从點。'),
      '［解字］本从短畫作〓。今通从點。',
    );
  });
});
