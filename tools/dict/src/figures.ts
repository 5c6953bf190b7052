// Figures read from a built dict.db and the sources, not from the build: so the file of another
// builder (the one before a change) is measured the same way. `report.sh` prints them after the
// data report.
//   node out/src/main.js --figures DB [SOURCES_DIR]
import Database from 'better-sqlite3';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { derivedLabel } from './placement.js';
import { type Entry, SenseType } from './entry.js';
import { pageConversion } from './lookup.js';
import { traditionalOf } from './sharedSenses.js';
import { findUnihanDir, readUnihan, type UnihanChar } from './unihan.js';
import { lineGives, readXuesheng } from './xuesheng.js';
import { splitTone } from './pinyin.js';
import { type MoeHeteronym, moeReading, readMoe } from './moe.js';

/** The page's look-up: every row of the three forms, in the order of the rows' keys. */
export const lookupStatement =
  'SELECT character FROM Dictionary WHERE character IN (?, ?, ?) ORDER BY id';
/** The same without an order: SQLite gives the rows in the order of its index, by headword. */
export const indexOrderStatement = 'SELECT character FROM Dictionary WHERE character IN (?, ?, ?)';

const bare = (pronunciation: string) => pronunciation.replace(/（[^）]*）/g, '').trim();

interface FileRow {
  id: number;
  character: string;
  json: string | null;
}

export function fileFigures(dbPath: string, sourcesDir?: string): string {
  const db = new Database(dbPath, { readonly: true, fileMustExist: true });
  try {
    const rows = db
      .prepare('SELECT id, character, json FROM Dictionary ORDER BY id')
      .all() as FileRow[];
    const unihan = readUnihan(findUnihanDir(sourcesDir));
    const moePath = sourcesDir && join(sourcesDir, 'moe-revised', 'dict-revised.jsonl.xz');
    const moe =
      moePath && existsSync(moePath)
        ? readMoe(moePath, (t) => [...t].length === 1).entries
        : undefined;
    const lines = [
      `figures of ${dbPath} (read from the file)`,
      lookupFigure(db, rows, unihan),
      ...openingFigure(rows, unihan, moe),
    ];
    const xszd = sourcesDir && join(sourcesDir, 'xuesheng-zidian', 'xszd.txt');
    if (xszd && existsSync(xszd)) lines.push(xueshengFigure(rows, unihan, xszd));
    const kangxiDir = sourcesDir && join(sourcesDir, 'kangxi-open', 'xml');
    if (kangxiDir && existsSync(kangxiDir)) lines.push(kangxiFigure(rows, unihan, kangxiDir));
    return lines.join('\n');
  } finally {
    db.close();
  }
}

/**
 * The row each row only completes (说 → 說): a simplified row that links to the traditional row
 * its look-up shows. The pairs whose look-up must open on the second.
 */
function contentRows(rows: FileRow[], unihan: Map<string, UnihanChar>): Map<string, string> {
  const links = new Map<string, string | undefined>();
  for (const r of rows)
    if (!links.has(r.character))
      links.set(
        r.character,
        r.json?.includes('"link"') ? (JSON.parse(r.json) as Entry).link : undefined,
      );
  const out = new Map<string, string>();
  for (const [h, link] of links) {
    if (!link) continue;
    const t = traditionalOf(
      h,
      (x) => links.has(x),
      (c) => unihan.get(c)?.traditional ?? [],
    );
    if (t === link) out.set(h, t);
  }
  return out;
}

/**
 * Look-ups of the pairs whose first row is not the content row, with the page's statement and,
 * for comparison, with the same statement in the index's order (the statement before it asked
 * for one).
 */
function lookupFigure(db: Database.Database, rows: FileRow[], unihan: Map<string, UnihanChar>) {
  const pairs = contentRows(rows, unihan);
  const { toSimplified, toTraditional } = pageConversion();
  const count = (sql: string) => {
    const select = db.prepare(sql).pluck();
    const stub = { characters: 0, words: 0 };
    for (const [s, t] of pairs) {
      // Either spelling typed: no look-up may open on s (鯰 opens on 鲇, a character of its own
      // that the lists convert 鯰 to, then 鯰, then 鲶).
      const opensOnStub = [s, t].some(
        (w) => select.get(toSimplified(w), toTraditional(w), w) === s,
      );
      if (opensOnStub) stub[[...s].length === 1 ? 'characters' : 'words']++;
    }
    return stub;
  };
  const characters = [...pairs.keys()].filter((s) => [...s].length === 1).length;
  const ordered = count(lookupStatement);
  const indexed = count(indexOrderStatement);
  return (
    `  look-ups whose first row is not the content row: characters ${ordered.characters} of` +
    ` ${characters} pairs, words ${ordered.words} of ${pairs.size - characters}` +
    ` (by the index's order, without ORDER BY: ${indexed.characters} and ${indexed.words})`
  );
}

/** The first row of each character that opens its look-up (no row that only completes another). */
function characterDocs(rows: FileRow[], unihan: Map<string, UnihanChar>) {
  const pairs = contentRows(rows, unihan);
  const out = new Map<string, Entry>();
  for (const r of rows)
    if ([...r.character].length === 1 && !pairs.has(r.character) && !out.has(r.character))
      out.set(r.character, JSON.parse(r.json ?? '{}') as Entry);
  return out;
}

/**
 * The look-ups of standard characters (of the row that opens each: 樂 for 乐) with several readings
 * that open on another reading than Unihan's kMandarin, each with the 反切 of 康熙's paragraph that
 * put its main senses there, by why it stays (with the Ministry's entries: `moe`). A toneless
 * kMandarin (了 le, 的 de) is a modern particle's reading, never a classical one: not counted.
 */
function openingFigure(
  rows: FileRow[],
  unihan: Map<string, UnihanChar>,
  moe?: Map<string, MoeHeteronym[]>,
): string[] {
  let several = 0;
  const byClass = new Map<string, string[]>();
  const toned: string[] = [];
  const toneless: string[] = [];
  const pairs = contentRows(rows, unihan);
  const docs = characterDocs(rows, unihan);
  const opening = new Set<string>();
  for (const u of unihan.values()) if (u.standard) opening.add(pairs.get(u.char) ?? u.char);
  const ministry = (c: string) => (moe?.get(c) ?? []).map((h) => moeReading(h.pinyin));
  const classOf = (c: string, u: UnihanChar, reading: string) => {
    if (!moe) return 'listed';
    const own = ministry(c).filter(Boolean);
    if (own[0] === reading) return "the 反切 gives the Ministry's first reading";
    if (
      u.traditional.some((t) =>
        [...(unihan.get(t)?.readings ?? []), ...ministry(t)].includes(reading),
      )
    )
      return 'the 反切 gives a reading of its traditional form';
    if (own.includes(reading)) return "the 反切 gives another of the Ministry's readings";
    if (!own.length) return 'the Ministry lists no reading: left where the 反切 puts it';
    return 'other';
  };
  for (const c of opening) {
    const u = unihan.get(c);
    const entry = docs.get(c);
    if (!u?.readings.length || !entry) continue;
    const blocks = (entry.blocks ?? []).filter((b) => b.header.character === c);
    if (new Set(blocks.map((b) => bare(b.header.pronunciation))).size < 2) continue;
    several++;
    const first = blocks[0];
    const opening = bare(first.header.pronunciation);
    if (opening === u.readings[0]) continue;
    const standard = splitTone(u.readings[0]);
    // No tone mark at all (ń, an interjection, has one that splitTone does not read).
    if (!/[\u0300\u0301\u0304\u030c]/u.test(u.readings[0].normalize('NFD'))) {
      // 子 zi, 的 de: the toned syllable of a particle's toneless reading is the same word's.
      (splitTone(opening).bare === standard.bare ? toned : toneless).push(
        `${c} ${opening} (${u.readings[0]})`,
      );
      continue;
    }
    const senses = first.content.flat();
    const fanqie =
      senses
        .filter((s) => (s.type ?? '').startsWith(SenseType.kangxi))
        .map((s) => /\p{Script=Han}{2}切/u.exec(s.explain)?.[0])
        .find(Boolean) ??
      (senses.some((s) => s.type?.startsWith(SenseType.kangxi)) ? '康熙 without 反切' : 'no 康熙');
    const why = classOf(c, u, opening);
    let list = byClass.get(why);
    if (!list) byClass.set(why, (list = []));
    list.push(`${c} ${opening} (${u.readings[0]}; ${fanqie})`);
  }
  const total = [...byClass.values()].reduce((n, l) => n + l.length, 0);
  return [
    `  standard characters with several readings opening on another reading than kMandarin:` +
      ` ${total} of ${several}; not counted: ${toned.length} on the toned syllable of a` +
      ` toneless kMandarin (${toned.join(' ')}), ${toneless.length} whose kMandarin is a toneless` +
      ` particle's, never a classical reading (${toneless.join(' ')})`,
    ...[...byClass].flatMap(([why, list]) => [
      `    ${why}: ${list.length}`,
      ...chunks(list, 8).map((l) => `      ${l.join('; ')}`),
    ]),
  ];
}

function chunks<T>(list: T[], n: number): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < list.length; i += n) out.push(list.slice(i, i + n));
  return out;
}

/**
 * 學生字典 senses against their own reading line: under a reading the line (反切, 音X, 讀如X,
 * 今讀如X, Wade-Giles and tone) does not give, where it gives another reading of the row.
 */
function xueshengFigure(rows: FileRow[], unihan: Map<string, UnihanChar>, path: string) {
  const readingsOf = (c: string) => unihan.get(c)?.readings ?? [];
  const variantsOf = (c: string) => unihan.get(c)?.equivalents ?? [];
  const { senses } = readXuesheng(path, readingsOf, undefined, variantsOf);
  const lineOf = new Map<string, string>();
  for (const [head, ms] of senses)
    for (const m of ms) {
      const key = `${head}\u0000${m.sense.explain}`;
      if (m.line && !lineOf.has(key)) lineOf.set(key, m.line);
    }
  let total = 0;
  let against = 0;
  let none = 0;
  let byWord = 0;
  const examples: string[] = [];
  for (const [c, entry] of characterDocs(rows, unihan)) {
    const blocks = entry.blocks ?? [];
    for (const b of blocks)
      for (const s of b.content.flat()) {
        const [type, form] = (s.type ?? '').split('·');
        if (type !== SenseType.xuesheng) continue;
        const head = form ?? b.header.character;
        const line = lineOf.get(`${head}\u0000${s.explain}`);
        if (!line) continue;
        total++;
        const gives = (p: string) => lineGives(line, bare(p), head, readingsOf, variantsOf);
        if (gives(b.header.pronunciation)) continue;
        // "與姑同", "與導通": read as the word it names (家 gū, 道 dǎo), as 康熙's are.
        const word = /(?:與(\p{Script=Han})[同通]|通「?(\p{Script=Han}))/u.exec(s.explain);
        if (word && readingsOf(word[1] ?? word[2]).includes(bare(b.header.pronunciation))) {
          byWord++;
          continue;
        }
        if (
          !blocks.some(
            (o) => o.header.character === b.header.character && gives(o.header.pronunciation),
          )
        )
          none++;
        else {
          against++;
          if (examples.length < 8)
            examples.push(
              `${c} ${bare(b.header.pronunciation)} "${s.explain.slice(0, 8)}" (${line})`,
            );
        }
      }
  }
  return (
    `  學生字典 senses under a reading their own line does not give, where it gives another of the row's:` +
    ` ${against} of ${total}${examples.length ? ` (${examples.join('; ')})` : ''};` +
    ` not counted: ${byWord} under the reading of the word they name (與X同), ${none} whose line` +
    ` gives none of the row's readings`
  );
}

/** 康熙's headwords without a row, by block; rows whose reading 康熙 alone gives, by what. */
function kangxiFigure(rows: FileRow[], unihan: Map<string, UnihanChar>, dir: string) {
  const heads = new Set<string>();
  for (const f of readdirSync(dir).filter((x) => x.endsWith('.xml'))) {
    const text = readFileSync(join(dir, f), 'utf8');
    // As the builder reads them: a headword with a text.
    const re = /<wh[^>]*unicode="([0-9A-Fa-f]+)"[^>]*>[^<]*<\/wh>([\s\S]*?)(?=<wh |$)/g;
    for (const m of text.matchAll(re)) {
      const code = parseInt(m[1], 16);
      if (code >= 0x2e80 && /<t>[\s\S]*?<\/t>/.test(m[2])) heads.add(String.fromCodePoint(code));
    }
  }
  const shown = new Set(rows.map((r) => r.character));
  const without = new Map<string, number>();
  const blockOf = (c: string) => {
    const cp = c.codePointAt(0)!;
    if (cp >= 0x20000) return 'beyond the BMP';
    if (cp >= 0x3400 && cp < 0x4dc0) return 'Ext A';
    if (cp >= 0xf900 && cp < 0xfb00) return 'compatibility';
    return 'BMP';
  };
  let missing = 0;
  for (const c of heads)
    if (!shown.has(c)) {
      missing++;
      without.set(blockOf(c), (without.get(blockOf(c)) ?? 0) + 1);
    }
  const derived = { fanqie: 0, homophone: 0, none: 0 };
  for (const r of rows) {
    if ([...r.character].length !== 1 || unihan.has(r.character) || !heads.has(r.character))
      continue;
    const p = (JSON.parse(r.json ?? '{}') as Entry).blocks?.[0]?.header.pronunciation ?? '';
    if (p.startsWith(derivedLabel.fanqie)) derived.fanqie++;
    else if (p.startsWith(derivedLabel.homophone)) derived.homophone++;
    else if (!bare(p)) derived.none++;
  }
  const pct = heads.size ? ((100 * missing) / heads.size).toFixed(1) : '0.0';
  return (
    `  康熙 headwords without a row: ${missing} of ${heads.size} (${pct}%)` +
    (without.size ? ` (${[...without].map(([k, n]) => `${k} ${n}`).join(', ')})` : '') +
    `; rows of 康熙 headwords no reading field gives: reading by the 反切 ${derived.fanqie},` +
    ` by 音X ${derived.homophone}, without a reading ${derived.none}`
  );
}
