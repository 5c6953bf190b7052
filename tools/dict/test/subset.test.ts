// Small dictionaries built from the real sources, restricted to a few headwords.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';
import { build, type BuildSummary } from '../src/build.js';
import { type Doc, documentProblems, expandChip, query, readRows, sourcesDir, tempDir, toolDir } from './support.js';

const characters = ['一', '壹', '行', '說', '说', '説', '樂', '乐', '卧', '臥', '發', '发', '髮', '万', '萬'];
// One word per kind: same in both scripts, a traditional/simplified pair, a word with a classifier,
// a variant that points to another word, a word only some characters' prefixes reach.
const words = ['行人', '行李', '說話', '说话', '一個', '一个', '樂器', '乐器', '一下', '一並', '一併', '頭髮', '头发'];
const subset = new Set([...characters, ...words]);

const quiet = () => {};
const doc = (path: string, character: string): Doc[] =>
  query<{ json: string }>(path, 'SELECT json FROM Dictionary WHERE character = ? ORDER BY id', character).map(
    (r) => JSON.parse(r.json) as Doc,
  );
const types = (d: Doc) =>
  new Set(d.blocks!.flatMap((b) => b.content.flat().flatMap((s) => (s.type ? [s.type] : []))));

describe('a subset built with the optional sources', { skip: !sourcesDir && 'no sources folder' }, () => {
  let dir: string;
  let out: string;
  let summary: BuildSummary;
  before(() => {
    dir = tempDir();
    out = join(dir, 'dict.db');
    summary = build({ out, sourcesDir, subset, log: quiet });
  });

  test('holds exactly the chosen headwords, each document valid', () => {
    const rows = readRows(out);
    assert.deepEqual(new Set(rows.map((r) => r.character)), subset);
    assert.equal(summary.entries, rows.length);
    for (const r of rows) assert.deepEqual(documentProblems(r.json), [], r.character);
  });

  test('行 has one block per reading, the common reading first, each with its header', () => {
    const [d] = doc(out, '行');
    const readings = d.blocks!.map((b) => b.header.pronunciation);
    assert.equal(readings[0], 'xíng');
    assert.deepEqual(new Set(readings), new Set(['xíng', 'háng', 'hàng', 'xìng', 'héng']));
    for (const b of d.blocks!) assert.deepEqual(b.header, { ...b.header, character: '行', radical: '行', strokes: 6, struct: '左右结构' });
    const block = (r: string) => d.blocks!.find((b) => b.header.pronunciation === r)!.content.flat();
    assert.ok(block('háng').some((s) => /row; line/.test(s.explain)), 'the English sense of háng sits in its block');
    // 學生字典 names its readings in Wade-Giles ("音杭(Hang)") or by a homophone ("讀如幸去聲").
    assert.ok(block('háng').some((s) => s.type === '學生字典' && s.explain.startsWith('列也')));
    assert.ok(block('xìng').some((s) => s.type === '學生字典' && s.explain.startsWith('德行也')));
    const yue = doc(out, '樂')[0].blocks!.find((b) => b.header.pronunciation === 'yuè')!.content.flat();
    assert.ok(yue.some((s) => s.type === '學生字典' && s.explain.startsWith('五聲八音')));
    assert.ok(yue.some((s) => s.type === '康熙' && s.explain.includes('五角切')), '康熙 "音岳" is yuè');
    // The main reading of 1915 and 1716 ("Heng", "音蘅") is today's xíng, not the rare héng.
    assert.ok(block('xíng').some((s) => s.type === '學生字典' && s.explain.startsWith('人之步趨也')));
    assert.ok(block('xíng').some((s) => s.type === '康熙' && s.explain.includes('戸庚切')));
    assert.deepEqual(new Set(block('héng').map((s) => s.type)), new Set(['英譯']));
  });

  test('traditional and simplified forms are separate rows, found together by their forms', () => {
    const found = query<{ character: string }>(out, 'SELECT character FROM Dictionary WHERE character IN (?, ?, ?)', '一', '壹', '一');
    assert.deepEqual(found.map((r) => r.character).sort(), ['一', '壹']);
    const [shuo] = doc(out, '说');
    const [shuoT] = doc(out, '說');
    assert.equal(shuo.blocks![0].header.character, '说');
    assert.match(shuo.blocks![0].header.variant!, /說/);
    assert.match(shuoT.blocks![0].header.variant!, /说/);
    // The simplified character carries the classical senses of its traditional form.
    assert.equal(shuo.blocks![0].content[0][0].type, '說文');
    assert.match(shuo.blocks![0].content[0][0].explain, /^《說文》：/);
    const [pair] = doc(out, '说话');
    assert.equal(pair.blocks![0].header.variant, '說話');
  });

  test('every source is identifiable by the sense type', () => {
    const [yi] = doc(out, '一');
    assert.deepEqual(types(yi), new Set(['說文', '學生字典', '康熙', '英譯', '書證']));
    const quotes = yi.blocks![0].content.flat().find((s) => s.type === '書證')!.examples!;
    assert.ok(quotes.length >= 1 && quotes.length <= 3);
    for (const q of quotes) assert.match(q, /^《[^》]+》：\S*一/);
    // 发 stands for two traditional characters: each borrowed sense names its form.
    const [fa] = doc(out, '发');
    const labels = [...types(fa)].filter((t) => t.startsWith('說文'));
    assert.deepEqual(labels.sort(), ['說文·發', '說文·髮']);
    // 卧 is in no classical dictionary; it borrows from its equivalent form 臥.
    assert.ok([...types(doc(out, '卧')[0])].some((t) => t.endsWith('·臥')));
  });

  test('prefix chips and links lead to rows that exist', () => {
    const rows = readRows(out);
    const heads = new Set(rows.map((r) => r.character));
    let chips = 0;
    for (const r of rows) {
      const d = JSON.parse(r.json!) as Doc;
      for (const chip of [...(d.prefix ?? []), ...(d.related ?? [])]) {
        assert.ok(heads.has(expandChip(chip, r.character)), `${r.character}: ${chip}`);
        chips++;
      }
      for (const chip of d.prefix ?? []) assert.ok(chip.startsWith('～'), chip);
      for (const chip of d.related ?? []) assert.ok(chip.endsWith('～') && !chip.startsWith('～'), chip);
      if (d.link) assert.ok(heads.has(d.link), `${r.character}: link ${d.link}`);
    }
    assert.deepEqual(doc(out, '行')[0].prefix, ['～人', '～李']);
    assert.deepEqual(doc(out, '說')[0].prefix, ['～話']);
    assert.deepEqual(doc(out, '说')[0].prefix, ['～话']);
    assert.deepEqual(doc(out, '話')[0]?.related, undefined, '話 is no headword of this subset');
    assert.deepEqual(doc(out, '器')[0]?.related, undefined);
    assert.deepEqual(doc(out, '髮')[0].related, ['頭～']);
    assert.deepEqual(doc(out, '发')[0].related, ['头～']);
    assert.ok(chips >= 8);
    assert.equal(doc(out, '一並')[0].link, '一併');
    assert.equal(doc(out, '万')[0].link, '萬', '學生字典: 與萬同');
  });

  test('Explain rows are the plain-text definitions of their entry', () => {
    const rows = query<{ character: string; explain: string }>(
      out,
      'SELECT Dictionary.character AS character, explain FROM Explain JOIN Dictionary ON Dictionary.id = Explain.dictionary_id',
    );
    assert.equal(rows.length, summary.explains);
    const orphans = query<{ n: number }>(out, 'SELECT count(*) AS n FROM Explain WHERE dictionary_id NOT IN (SELECT id FROM Dictionary)');
    assert.equal(orphans[0].n, 0);
    for (const r of rows) {
      assert.ok(r.explain.trim().length > 0);
      assert.doesNotMatch(r.explain, /<\/?[a-z]+>|\[[a-z]+[1-5]|\+KAGE\+/, r.explain);
    }
    const walk = rows.filter((r) => r.explain.includes('to walk')).map((r) => r.character);
    assert.deepEqual(walk, ['行']);
    const shuo = rows.filter((r) => r.character === '说').map((r) => r.explain);
    assert.ok(shuo.some((e) => e.startsWith('《說文》：')));
    assert.ok(!shuo.includes('古籍用例'), 'the quotation group is no definition');
  });

  test('the Sources table names every source with its licence', () => {
    const rows = query<{ name: string; licence: string; used: number }>(out, 'SELECT name, licence, used FROM Sources');
    assert.equal(rows.length, 8);
    for (const r of rows) {
      assert.ok(r.licence.length > 0);
      assert.equal(r.used, 1, r.name);
    }
    const about = query<{ value: string }>(out, "SELECT value FROM About WHERE key = 'licence'");
    assert.match(about[0].value, /CC BY-SA 4\.0/);
  });

  test('the same inputs give the same bytes', () => {
    const again = join(dir, 'again.db');
    build({ out: again, sourcesDir, subset, log: quiet });
    assert.ok(readFileSync(again).equals(readFileSync(out)));
  });
});

describe('a subset built from the default sources only', () => {
  test('has no classical senses, marks the optional sources unused, and keeps the targets of the page', () => {
    const out = join(tempDir(), 'dict.db');
    const s = build({ out, subset, log: quiet });
    assert.equal(s.entries, subset.size);
    for (const r of readRows(out)) assert.deepEqual(documentProblems(r.json), [], r.character);
    const [xing] = doc(out, '行');
    assert.deepEqual(types(xing), new Set(['英譯']));
    assert.equal(xing.blocks![0].header.pronunciation, 'xíng');
    const used = query<{ name: string; used: number }>(out, 'SELECT name, used FROM Sources ORDER BY name');
    assert.deepEqual(
      used.filter((u) => u.used).map((u) => u.name).sort(),
      ['CC-CEDICT', 'Unihan', 'cnchar-radical'],
    );
    assert.ok(query(out, 'SELECT 1 FROM Dictionary WHERE character = ?', '说话').length === 1);
  });
});

describe('the command line', () => {
  const main = join(toolDir, 'out', 'src', 'main.js');

  test('a failing build reports why and leaves the previous dictionary in place', () => {
    const dir = tempDir();
    const out = join(dir, 'dict.db');
    writeFileSync(out, 'previous');
    mkdirSync(join(dir, 'src', 'shuowen'), { recursive: true });
    writeFileSync(join(dir, 'src', 'shuowen', 'shuowen.jsonl'), '{"wordhead": "一",\n');
    const r = spawnSync('node', [main, out, join(dir, 'src'), '--subset', '一'], { encoding: 'utf8' });
    assert.equal(r.status, 1);
    assert.match(r.stderr, /^dict: .*JSON/m);
    assert.equal(readFileSync(out, 'utf8'), 'previous');
  });

  test('prints a summary with the figures of the build', () => {
    const out = join(tempDir(), 'dict.db');
    const text = execFileSync('node', [main, out, '--subset', '行,行人'], { encoding: 'utf8' });
    assert.match(text, /dict\.db: 2 entries \(1 characters, 1 words\), 6 readings,/);
    assert.match(text, /\d+ senses, \d+ examples, \d+ explain rows, built in [\d.]+ s/);
    assert.match(text, /^\[dict +[\d.]+s\] Unihan/m);
  });

  test('refuses a wrong call', () => {
    const r = spawnSync('node', [main], { encoding: 'utf8' });
    assert.equal(r.status, 2);
    assert.match(r.stderr, /usage/);
  });
});
