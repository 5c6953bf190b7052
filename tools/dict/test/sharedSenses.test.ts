// One look-up: the rows it shows together, and each sense shown once among them.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { Block, Entry, Sense, SenseGroup } from '../src/entry.js';
import { shownTogether } from '../src/lookup.js';
import { showOnce, shownTwice, traditionalOf } from '../src/sharedSenses.js';
import type { Row } from '../src/writer.js';

describe('one look-up', () => {
  test("the page's conversion: which rows a look-up shows together", () => {
    const cases: [string, string[]][] = [
      ['发', ['发', '發']],
      ['髮', ['髮']],
      ['復', ['复', '復']],
      ['说话', ['说话', '說話']],
      ['說話', ['说话', '說話']],
      ['头发', ['头发', '頭發']],
      ['𠀍', ['𠀍']],
    ];
    for (const [word, rows] of cases)
      assert.deepEqual(shownTogether(word).sort(), rows.sort(), word);
    const rows = new Set(['猛', '勐', '说', '說', '复', '複', '復', '鉅', '钜']);
    const has = (h: string) => rows.has(h);
    const forms = (c: string) => ({ 说: ['說'], 钜: ['鉅'] })[c] ?? [];
    assert.equal(traditionalOf('说', has, forms), '說');
    assert.equal(traditionalOf('复', has, forms), '複');
    assert.equal(traditionalOf('說', has, forms), undefined);
    // The lists turn 猛 and 勐 into each other: neither is the other's traditional form.
    assert.equal(traditionalOf('猛', has, forms), undefined);
    assert.equal(traditionalOf('勐', has, forms), undefined);
    // They pair 鉅 with 钜 the wrong way round: 钜 is the simplified form.
    assert.deepEqual(shownTogether('鉅').sort(), ['鉅', '钜']);
    assert.equal(traditionalOf('鉅', has, forms), undefined);
    assert.equal(traditionalOf('钜', has, forms), '鉅');
  });

  test('a simplified row keeps only what its traditional row lacks, and links to it', () => {
    const header = (character: string, pronunciation: string) => ({
      character,
      pronunciation,
      radical: '又',
      strokes: 5,
    });
    const quoted = (...examples: string[]) => ({ type: '書證', explain: '古籍用例', examples });
    const fa: Entry = {
      blocks: [
        {
          header: header('发', 'fā'),
          content: [
            [{ type: '廣韻', explain: '方伐切，幫母月韻入聲' }],
            [{ type: '說文·發', explain: '《說文》：䠶發也。', examples: ['段注：…'] }],
            [{ type: '英譯', explain: 'to send out / see 发生' }],
            [quoted('《論語》：发愤忘食')],
          ],
        },
        {
          header: header('发', 'fà'),
          content: [[{ type: '說文·髮', explain: '《說文》：根也。' }]],
        },
      ],
      prefix: ['～生'],
    };
    const faT: Entry = {
      blocks: [
        {
          header: header('發', 'fā'),
          content: [
            [{ type: '廣韻', explain: '方伐切，幫母月韻入聲' }],
            [{ type: '說文', explain: '《說文》：䠶發也。', examples: ['段注：…'] }],
            [{ type: '動', explain: '發射。' }],
            [{ type: '英譯', explain: 'to send out / see 發生' }],
            [quoted('《孟子》：發政施仁')],
          ],
        },
      ],
    };
    // 说: all it has is on 說 but for a sub-sense and (here) the Ministry's own text; 说话 all of
    // it; 猛 is no pair.
    const sense = (explain: string, sub?: string) => ({
      type: '康熙',
      explain,
      ...(sub ? { subcontent: [{ type: '案', explain: sub }] } : {}),
    });
    const block = (character: string, ...content: SenseGroup[]): Block => ({
      header: header(character, 'shuō'),
      content,
    });
    const rows: Row[] = [
      { character: '发', entry: fa },
      { character: '發', entry: faT },
      { character: '乐', entry: { blocks: [block('乐', [sense('喜也')])], related: ['快～'] } },
      { character: '樂', entry: { blocks: [block('樂', [sense('喜也')], [sense('好也')])] } },
      {
        character: '说',
        entry: {
          blocks: [block('说', [sense('釋也', '案，…')], [{ type: '動', explain: '言也。' }])],
        },
      },
      {
        character: '說',
        entry: { blocks: [block('說', [sense('釋也')], [{ type: '動', explain: '言也。' }])] },
      },
      {
        character: '说话',
        entry: { blocks: [block('说话', [{ type: '英譯', explain: 'to speak' }])], link: '說話' },
      },
      {
        character: '說話',
        entry: { blocks: [block('說話', [{ type: '英譯', explain: 'to speak' }])] },
      },
      // 复姓 links to the Ministry's 復姓, which its look-up (复姓, 複姓) does not show.
      {
        character: '复姓',
        entry: { blocks: [block('复姓', [{ type: '英譯', explain: 'surname' }])], link: '復姓' },
      },
      {
        character: '複姓',
        entry: { blocks: [block('複姓', [{ type: '英譯', explain: 'surname' }])] },
      },
      { character: '猛', entry: { blocks: [block('猛', [sense('健犬也')])] } },
      { character: '勐', entry: { blocks: [block('勐', [sense('健犬也')])] } },
    ];
    const fold = (t: string) => t.replace(/發/g, '发');
    // Taken here for the Ministry's text of the title 说, which stays whole.
    const ownSense = (h: string, s: Sense) => h === '说' && s.type === '動';
    const pairs = { fold, ownSense, traditionalForms: (c: string) => (c === '乐' ? ['樂'] : []) };
    const before = shownTwice(rows, pairs);
    assert.equal(before.paired, 6, '发 3 (廣韻, 說文, English; not the quotation), 乐, 说话, 复姓');
    assert.equal(before.own, 1);
    const { rows: once, stats } = showOnce(rows, {
      ...pairs,
      isCharacter: (h) => [...h].length === 1,
      ownEntry: () => false,
    });
    const doc = (h: string) => once.find((r) => r.character === h)!.entry;
    assert.deepEqual(doc('发'), {
      blocks: [
        { header: header('发', 'fā'), content: [[quoted('《論語》：发愤忘食')]] },
        fa.blocks![1],
      ],
      prefix: ['～生'],
      link: '發',
    });
    // Left with nothing of its own: the header stays, with what the character is.
    assert.deepEqual(doc('乐'), {
      blocks: [
        {
          header: header('乐', 'shuō'),
          content: [[{ type: 'Unihan', explain: '「樂」的简化字。' }]],
        },
      ],
      related: ['快～'],
      link: '樂',
    });
    assert.deepEqual(doc('说'), rows[4].entry, "a sense with a note 說 lacks is 说's own");
    assert.deepEqual(doc('说话'), { link: '說話' });
    assert.deepEqual(doc('复姓'), { link: '復姓' });
    for (const h of ['發', '樂', '說', '說話', '複姓', '猛', '勐'])
      assert.equal(doc(h), rows.find((r) => r.character === h)!.entry);
    assert.deepEqual(stats, {
      pairs: 5,
      removed: 6,
      quotations: 0,
      noted: 1,
      linkOnly: 2,
      own: 1,
      links: 1,
    });
    const after = shownTwice(once, pairs);
    assert.deepEqual([after.paired, after.own], [0, 1]);
    assert.deepEqual([...after.other], [['勐/猛', 1]]);
  });
});
