// Glyphs the sources describe or cannot set: the characters their descriptions name, 段注's 「？」.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { GlyphResolver, Glyphs, glyphQuestionMarks, leftDescriptions } from '../src/glyphs.js';
import { readIds } from '../src/ids.js';
import { tempDir } from './support.js';

describe('glyphs', () => {
  test('glyph descriptions become the character the IDS names; the rest stays and says why', () => {
    const path = join(tempDir(), 'ids.txt');
    writeFileSync(
      path,
      [
        '# a few descriptions',
        'U+3B95\t㮕\t⿰木耎',
        'U+20B2A\t𠬪\t⿱爫又',
        'U+23950\t𣥐\t⿱止⿰刀刀',
        'U+44C2\t䓂\t⿱艹⿰弓萑[GT]\t⿱艹⿰弓萑[J]',
        'U+5915\t夕\t夕',
        // Two characters of one shape (made up for the case).
        'U+7532\t甲\t⿱夕火',
        'U+4E59\t乙\t⿱夕火',
        '',
      ].join('\n'),
    );
    const { first, byShape } = readIds(path);
    assert.equal(first.get('㮕'), '⿰木耎');
    const glyphs = new Glyphs(new GlyphResolver(byShape));
    const cases: [string, string][] = [
      ['梬、{木+耎[左右]}也。', '梬、㮕也。'],
      ['凡{爫+又[上下]}之屬', '凡𠬪之屬'], // 爫 is written as the IDS writes it
      ['以{止+刀刀[上下]}（𣥐）爲魯', '以𣥐爲魯'], // the reading after it said the same
      ['其萌{艸+(弓+萑[左右])}。', '其萌䓂。'], // 艸 on top is 艹 in the IDS
      ['{夕+火[上下]}', '{夕+火[上下]}'], // two characters have that shape
      ['{木+黏[左右]}', '{木+黏[左右]}'], // none has
      ['{(+凹-一)又[上下]}', '{(+凹-一)又[上下]}'], // a shape with a stroke taken away
      ['{+聲}', '{+聲}'],
      ['安得藼艸？”', '安得藼艸？”'],
    ];
    for (const [raw, want] of cases) assert.equal(glyphs.descriptions(raw), want, raw);
    assert.equal(glyphs.replaced, 4);
    assert.deepEqual(leftDescriptions('{夕+火[上下]}{木+黏[左右]}{+聲}', glyphs.resolver), [
      'several characters',
      'no character of that shape',
      'incomplete',
    ]);
    assert.equal(glyphs.kage('本作+KAGE+u2ff0木耎.mincho++。'), '本作㮕。');
    assert.equal(glyphs.kage('作+KAGE+u2ff0二兄++'), '作+KAGE+u2ff0二兄++');
    // Without the IDS nothing is replaced.
    assert.equal(new Glyphs().descriptions('{木+耎[左右]}'), '{木+耎[左右]}');
  });

  test('「？」 is a missing glyph in 段注, a question mark in 說文 and after a question', () => {
    const cases: [string, number][] = [
      ['段注：鉉、鍇本篆皆作？。從艸、？聲。', 2],
      ['段注：又出？字。', 1],
      ['段注：引詩曰“何？”', 0],
      ['《說文》：《詩》曰：“安得藼艸？”', 0],
      ['《白虎通》：有氏者何？貴功德', 0],
    ];
    for (const [text, n] of cases) assert.equal(glyphQuestionMarks(text), n, text);
  });
});
