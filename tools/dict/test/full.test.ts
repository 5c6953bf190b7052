// The full-size dictionary that ./run and ./test build (build/dict.db): targets, validity of every
// document, reachability of every chip, and the page's three queries. Prints figures, asserts no
// timings.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import Database from 'better-sqlite3';
import { isChineseDefinition } from '../src/entry.js';
import { traditionalOf } from '../src/sharedSenses.js';
import { classicalReadings, namedWords } from '../src/report.js';
import { findUnihanDir, readUnihan } from '../src/unihan.js';
import { fileFigures } from '../src/figures.js';
import {
  type Doc,
  documentProblems,
  expandChip,
  query,
  readRows,
  reverseStatements,
  sourcesDir,
  tempDir,
  toolDir,
} from './support.js';

const full = process.env.DICT_FULL_DB;

/** Runs build.sh, collecting its output. */
function run(args: string[]): Promise<{ status: number | null; text: string }> {
  return new Promise((done) => {
    const child = spawn(join(toolDir, 'build.sh'), args);
    let text = '';
    child.stdout.on('data', (d: Buffer) => (text += d.toString()));
    child.stderr.on('data', (d: Buffer) => (text += d.toString()));
    child.on('close', (status) => done({ status, text }));
  });
}

describe(
  'the full dictionary',
  { skip: !(full && existsSync(full)) && 'DICT_FULL_DB not set' },
  () => {
    const path = full!;

    test('reaches the targets: standard characters complete, words, Chinese senses', () => {
      const rows = readRows(path);
      const byChar = new Map<string, Doc[]>();
      for (const r of rows) {
        const list = byChar.get(r.character) ?? [];
        list.push(JSON.parse(r.json!) as Doc);
        byChar.set(r.character, list);
      }
      const unihan = readUnihan(findUnihanDir(sourcesDir));
      const standard = [...unihan.values()].filter((u) => u.standard).map((u) => u.char);
      assert.equal(standard.length, 8105);
      let complete = 0;
      let chinese = 0;
      const defines = (d: Doc | undefined) =>
        d?.blocks?.some((b) => b.content.flat().some(isChineseDefinition));
      for (const c of standard) {
        const [d] = byChar.get(c) ?? [];
        const h = d?.blocks?.[0]?.header as
          { pronunciation?: string; radical?: string; strokes?: number } | undefined;
        if (h?.pronunciation && h.radical && h.strokes) complete++;
        // A simplified character's senses are read on the traditional row its look-up shows.
        const t = traditionalOf(
          c,
          (w) => byChar.has(w),
          (x) => unihan.get(x)?.traditional ?? [],
        );
        if (defines(d) || (t && defines(byChar.get(t)?.[0]))) chinese++;
      }
      const words = rows.filter((r) => [...r.character].length > 1).length;
      console.log(
        `figures: ${rows.length} entries, ${words} word rows, standard characters complete ${complete}, with a Chinese sense ${chinese}`,
      );
      assert.equal(complete, 8105);
      assert.ok(words >= 100_000, `${words} words`);
      if (sourcesDir)
        assert.ok(chinese >= 7800, `${chinese} standard characters with a Chinese sense`);
    });

    test(
      'gives the classics their words, readings and quotations',
      { skip: !sourcesDir && 'no sources folder' },
      () => {
        const docs = (c: string) =>
          query<{ json: string }>(path, 'SELECT json FROM Dictionary WHERE character = ?', c).map(
            (r) => JSON.parse(r.json) as Doc,
          );
        const chinese = (d: Doc) =>
          (d.blocks ?? []).some((b) =>
            b.content.flat().some((s) => !['英譯', '書證', '廣韻'].includes(s.type ?? '')),
          );
        for (const w of namedWords) assert.ok(docs(w).some(chinese), w);
        for (const item of classicalReadings.split(',')) {
          const [c, r] = item.split(' ');
          assert.ok(
            docs(c).some((d) =>
              // The Ministry's label （讀音）, （又音） may head the reading.
              d.blocks!.some(
                (b) =>
                  b.header.pronunciation.replace(/（[^）]*）/g, '').trim() === r &&
                  b.content.length,
              ),
            ),
            item,
          );
        }
        // 不's chips: 不肖 is most of 肖's occurrences; 不惑 and 不朽 are small shares of 惑 and 朽
        // but stand as a whole; 不可 不能 不知, mostly taking a verb, are what the classics use most.
        // Both kinds come early (4 rows of chips in the window).
        const prefix = docs('不')[0].prefix!;
        console.log(`figures: chips of 不: ${prefix.slice(0, 40).join(' ')}`);
        const first = prefix.slice(0, 40);
        for (const word of ['～肖', '～惑', '～朽', '～可', '～能', '～知'])
          assert.ok(first.includes(word), prefix.join(' '));
        // The report the build kept: the shares of the classics' words, printed for the record.
        const report = query<{ value: string }>(
          path,
          "SELECT value FROM About WHERE key = 'report'",
        )[0].value;
        console.log(report.replace(/^/gm, 'figures: '));
        const share = (what: string) =>
          Number(new RegExp(`${what} \\d+ \\(([\\d.]+)%\\)`).exec(report)![1]);
        assert.ok(share('with a Chinese definition') >= 85, report);
        assert.ok(share('with a quotation') >= 70, report);
        assert.match(report, /only a 反切: 0; only a 叶韻 note: 0/);
        assert.match(report, /empty blocks: 0;/);
        // Counted with blocks headed by a Ministry label too, which the count once left out: 139
        // on the build before the labels were kept, and it must not grow.
        assert.ok(Number(/names another block: (\d+)/.exec(report)![1]) <= 139, report);
      },
    );

    test('every document is valid and every chip and link leads to a row', () => {
      const rows = readRows(path);
      const heads = new Set(rows.map((r) => r.character));
      const bad: string[] = [];
      for (const r of rows) {
        const problems = documentProblems(r.json);
        if (problems.length) bad.push(`${r.character}: ${problems[0]}`);
        const d = JSON.parse(r.json!) as Doc;
        for (const chip of [...(d.prefix ?? []), ...(d.related ?? [])])
          if (!heads.has(expandChip(chip, r.character))) bad.push(`${r.character}: chip ${chip}`);
        if (d.link && !heads.has(d.link)) bad.push(`${r.character}: link ${d.link}`);
      }
      assert.deepEqual(bad.slice(0, 10), []);
    });

    test("the page's queries use the index where they can, and their times are printed", () => {
      const db = new Database(path, { readonly: true });
      try {
        const plan = (sql: string, values: string[]) =>
          (db.prepare(`EXPLAIN QUERY PLAN ${sql}`).all(...values) as { detail: string }[])
            .map((r) => r.detail)
            .join('; ');
        const find =
          'SELECT json, character FROM Dictionary WHERE character IN (?, ?, ?) ORDER BY id';
        const suggest =
          'SELECT character FROM Dictionary WHERE character LIKE ? OR character LIKE ?';
        const reverse =
          "SELECT character, explain FROM (SELECT Dictionary.character AS character, CAST(ifnull(Explain.explain, '') AS TEXT) AS explain" +
          ' FROM Dictionary JOIN Explain ON Dictionary.id = Explain.dictionary_id) WHERE explain LIKE ? OR explain LIKE ?';
        // The key order of a look-up's few rows is a sort of those rows, not a scan by key.
        assert.match(
          plan(find, ['行', '行', '行']),
          /^SEARCH Dictionary USING INDEX Dictionary_character \(character=\?\); USE TEMP B-TREE FOR ORDER BY$/,
        );
        assert.match(plan(suggest, ['%行%', '%行%']), /COVERING INDEX Dictionary_character/);
        assert.match(plan(reverse, ['%步%', '%walk%']), /SCAN Explain.*PRIMARY KEY/);
        const time = (sql: string, values: string[]) => {
          const st = db.prepare(sql);
          let n = 0;
          const runs: number[] = [];
          for (let i = 0; i < 5; i++) {
            const t = process.hrtime.bigint();
            n = st.all(...values).length;
            runs.push(Number(process.hrtime.bigint() - t) / 1e6);
          }
          return `${runs.sort((a, b) => a - b)[2].toFixed(2)} ms (${n} rows)`;
        };
        // Baseline: one pass over every definition text, which a reverse look-up cannot avoid.
        console.log(
          `figures: baseline scan of Explain ${time('SELECT max(length(explain)) FROM Explain', [])}`,
        );
        console.log(`figures: findEntries 一 ${time(find, ['一', '壹', '一'])}`);
        console.log(`figures: suggestHeadwords 行 ${time(suggest, ['%行%', '%行%'])}`);
        console.log(`figures: searchDefinitions 步|walk ${time(reverse, ['%步%', '%walk%'])}`);
      } finally {
        db.close();
      }
    });

    test(
      'look-ups open on their content row; every 康熙 character has a row',
      { skip: !sourcesDir && 'no sources folder' },
      () => {
        const figures = fileFigures(path, sourcesDir);
        console.log(
          figures
            .split('\n')
            .filter((l) => !l.startsWith('    '))
            .join('\n'),
        );
        assert.match(
          figures,
          /not the content row: characters 0 of [1-9]\d* pairs, words 0 of [1-9]/,
        );
        const [, missing, all] = /康熙 headwords without a row: (\d+) of (\d+)/.exec(figures)!;
        assert.ok(Number(missing) < Number(all) / 100, `${missing} of ${all}`);
      },
    );

    test('the reverse look-up answers first with the classical words, the same way through the index or not', () => {
      const db = new Database(path, { readonly: true });
      try {
        const firstTen = (terms: string[]) => {
          const [plain, indexed] = reverseStatements(terms).map((st) =>
            db.prepare(st.sql).all(...st.values),
          );
          assert.deepEqual(indexed, plain, terms.join('|'));
          const ten = (plain as { character: string }[]).slice(0, 10).map((r) => r.character);
          console.log(`figures: reverse look-up ${terms[0]}: ${ten.join(' ')}`);
          return ten;
        };
        // 死: the words whose own meaning it is (歿 "死。", 崩 "天子死曰崩。") before the words it is
        // one sense of among many (故, 去).
        const die = firstTen(['死']);
        const dying = ['卒', '崩', '薨', '歿', '殂'];
        assert.ok(die.filter((c) => dying.includes(c)).length >= 3, die.join(' '));
        const state = firstTen(['國家', '国家']);
        assert.ok(
          state.includes('邦') && (state.includes('國') || state.includes('国')),
          state.join(' '),
        );
        firstTen(['喜歡', '喜欢']);
        // The report prints what the statements return.
        const report = query<{ value: string }>(
          path,
          "SELECT value FROM About WHERE key = 'report'",
        )[0].value;
        assert.ok(report.includes(`reverse look-up, first ten: 死 ${die.join(' ')};`), report);
        assert.ok(report.includes(`國家|国家 ${state.join(' ')};`), report);
      } finally {
        db.close();
      }
    });

    test('a second build from the same inputs is byte-identical, skipped when nothing changed, redone when an input changed', async () => {
      const out = join(tempDir(), 'dict.db');
      const args = sourcesDir ? [out, sourcesDir] : [out];
      // Two builders started together (./run and ./test in one tree): one builds, the other waits
      // for it and finds the file up to date.
      const outputs = await Promise.all([run(args), run(args)]);
      for (const o of outputs) assert.equal(o.status, 0, o.text);
      assert.equal(outputs.filter((o) => /is up to date/.test(o.text)).length, 1);
      console.log(outputs.map((o) => o.text.trim()).join('\n'));
      assert.ok(
        readFileSync(out).equals(readFileSync(path)),
        'same bytes as the dictionary of ./run',
      );
      const second = execFileSync(join(toolDir, 'build.sh'), args, { encoding: 'utf8' });
      assert.match(second, /is up to date/);
      if (!sourcesDir) return;
      // Dropping the sources folder is a change of input: the file is rebuilt from the defaults.
      const third = execFileSync(join(toolDir, 'build.sh'), [out], { encoding: 'utf8' });
      assert.match(third, /no optional sources folder/);
      const db = new Database(out, { readonly: true });
      try {
        const used = db.prepare('SELECT name FROM Sources WHERE used = 1').all() as {
          name: string;
        }[];
        assert.ok(!used.some((u) => u.name === '康熙字典'));
      } finally {
        db.close();
      }
    });
  },
);
