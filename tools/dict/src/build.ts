// Builds dict.db from Unihan, CC-CEDICT, cnchar-radical and the classical texts, plus the optional
// classical dictionaries of a sources folder. Same inputs give a byte-identical file.
//
//   node out/src/main.js OUT [SOURCES_DIR] [--classics DIR] [--subset 一,壹,行人]
import { characterEntry } from './characters.js';
import { chipIndex, dictionaryText, withRests, wordFrequency } from './chips.js';
import { Classics, type Scripts } from './classics.js';
import type { Context } from './context.js';
import { type Entry, isChineseDefinition } from './entry.js';
import { type Loaded, loadSources, type Stage } from './load.js';
import { writeDefinitionIndex } from './definitionIndex.js';
import { contentFirst, readingOrder } from './order.js';
import { nameNumberedReadings } from './numbered.js';
import { lookupPairs, showOnce, traditionalOf } from './sharedSenses.js';
import { newPlacementStats } from './placement.js';
import { dataReport } from './report.js';
import { withGlyphMarks } from './moe.js';
import { writeHeadwordIndex } from './headwordIndex.js';
import { sourceList } from './sources.js';
import type { UnihanChar } from './unihan.js';
import { collectWords, wordEntry, wordReadings } from './words.js';
import { type Row, writeDatabase } from './writer.js';

export interface BuildOptions {
  out: string;
  sourcesDir?: string;
  classicsDir?: string;
  subset?: Set<string>;
  log?: (line: string) => void;
}

export interface BuildSummary {
  entries: number;
  characters: number;
  words: number;
  explains: number;
  standard: number;
  standardComplete: number; // standard characters with pinyin, radical and stroke count
  standardChinese: number; // standard characters with at least one Chinese-language sense
  sources: string[];
  seconds: number;
  /** The data report, as printed and as kept in About. */
  report: string;
}

export function build(options: BuildOptions): BuildSummary {
  const started = process.hrtime.bigint();
  const log = options.log ?? ((line: string) => console.log(line));
  const elapsed = () => Number(process.hrtime.bigint() - started) / 1e9;
  const stage: Stage = (what) => log(`[dict ${elapsed().toFixed(1).padStart(5)}s] ${what}`);
  const keep = (w: string) => !options.subset || options.subset.has(w);

  const loaded = loadSources(options.sourcesDir, options.classicsDir, keep, stage);
  const { ctx, chars, wordForms, words, frequency, simplifiedOnly } = prepare(loaded, keep, stage);
  let rows: Row[] = [];
  for (const u of chars) rows.push({ character: u.char, entry: characterEntry(ctx, u) });
  stage(`${chars.length} character entries`);
  for (const w of wordForms) rows.push({ character: w, entry: wordEntry(ctx, w, words.get(w)!) });
  stage(`${wordForms.length} word entries`);
  rows = readingOrder(rows, (w) => frequency.get(ctx.fold(w)) ?? 0, simplifiedOnly).map(
    glyphMarked,
  );
  const once = showOnce(rows, {
    ...lookupPairs(ctx),
    isCharacter: (h) => ctx.unihan.has(h),
    ownEntry: (h) => ctx.moe.entries.has(h),
  });
  rows = once.rows;
  stage(
    `${once.stats.removed} senses of ${once.stats.pairs} simplified rows left to their traditional row`,
  );
  let numbered = 0;
  for (const r of rows) numbered += nameNumberedReadings(r.character, r.entry, ctx.moe.entries);
  stage(`${numbered} of the Ministry's senses name a reading by its number: the reading noted`);
  rows = contentAhead(rows, ctx, stage);

  const written = writeDatabase(options.out, rows, sourceList, loaded.used, (definitions) =>
    dataReport({ rows, ctx, definitions, once: once.stats }),
  );
  writeHeadwordIndex(options.out);
  writeDefinitionIndex(options.out);
  stage(`wrote ${options.out}`);
  return {
    entries: rows.length,
    characters: chars.length,
    words: wordForms.length,
    explains: written.explains,
    ...standardFigures(chars, rows, ctx),
    sources: [...loaded.used],
    seconds: elapsed(),
    report: written.report,
  };
}

/**
 * Each row that only completes another (说, 说话) after it: a simplified row that links to the
 * traditional row its look-up shows (说 见 說). One that is an entry in its own right (一 beside
 * 壹, 后 beside 後) links to none, and keeps its place.
 */
function contentAhead(rows: Row[], ctx: Context, stage: Stage): Row[] {
  const { traditionalForms } = lookupPairs(ctx);
  const links = new Map(rows.map((r) => [r.character, r.entry.link]));
  const ahead = contentFirst(rows, (h) => {
    const t = traditionalOf(h, (x) => links.has(x), traditionalForms);
    return t !== undefined && links.get(h) === t ? t : undefined;
  });
  stage(`${ahead.moved} rows moved after the row holding their content`);
  return ahead.rows;
}

/** The indexes that entries are made from: word rows, chips, readings of words, the classics. */
function prepare(loaded: Loaded, keep: (w: string) => boolean, stage: Stage) {
  const { unihan } = loaded;
  const { words, charSenses } = collectWords(loaded, keep);
  const chars = [...unihan.values()]
    .filter((u) => keep(u.char))
    .sort((a, b) => cmp(a.char, b.char));
  const wordForms = [...words.keys()].sort(cmp);
  const fold = (text: string) => [...text].map((ch) => unihan.get(ch)?.fold ?? ch).join('');
  const simplifiedOnly = (ch: string) =>
    (unihan.get(ch)?.traditional.length ?? 0) > 0 && !(unihan.get(ch)?.simplified.length ?? 0);
  const scripts: Scripts = {
    sameInBoth: (ch) => {
      const u = unihan.get(ch);
      return !!u && !u.traditional.length && !u.simplified.length;
    },
    traditionalOf: (ch) => {
      const t = unihan.get(ch)?.traditional ?? [];
      return t.length === 0 ? ch : t.length === 1 && !unihan.get(ch)?.several ? t[0] : undefined;
    },
  };
  const classics = loaded.classicsDir
    ? new Classics(loaded.classicsDir, fold, simplifiedOnly, scripts)
    : undefined;
  const occurrences = classics ? classics.occurrences(wordForms) : new Map<string, number>();
  stage(
    classics
      ? `classical texts from ${loaded.classicsDir}: ${classics.quotations.length} clauses, ` +
          `${occurrences.size} words found in them`
      : 'classical texts not found: no quotations',
  );
  const closed = new Map<string, number>();
  const frequency = wordFrequency(
    (function* () {
      yield* dictionaryText(loaded);
      for (const q of classics?.quotations ?? []) yield q.clause;
    })(),
    // Characters too: the rows are ordered by it.
    [...withRests(wordForms), ...chars.map((u) => u.char)],
    fold,
    closed,
  );
  stage(`word frequencies from the classical dictionaries' text and the eight texts`);
  const chips = chipIndex({
    words: wordForms,
    cedict: loaded.cedict,
    moeWords: new Set(loaded.moe.entries.keys()),
    isCharacter: (c) => unihan.has(c),
    occurrences,
    frequency,
    closed,
    fold,
  });
  const ctx: Context = {
    ...loaded,
    headwords: new Set<string>([...chars.map((c) => c.char), ...wordForms]),
    charSenses,
    wordReadings: wordReadings({ ...loaded, fold }),
    radicals: new Set([...unihan.values()].flatMap((u) => (u.radical ? [u.radical] : []))),
    classics,
    occurrences,
    fold,
    prefixOf: chips.prefixOf,
    relatedOf: chips.relatedOf,
    placement: newPlacementStats(),
  };
  return { ctx, chars, wordForms, words, frequency, simplifiedOnly };
}

/**
 * Coverage of the 通用规范汉字表: complete headers, and at least one Chinese-language sense, on the
 * row or on the traditional row that a look-up shows with it (说's senses are read on 說).
 */
function standardFigures(chars: UnihanChar[], rows: Row[], ctx: Context) {
  const { traditionalForms } = lookupPairs(ctx);
  const entryOf = new Map<string, Entry>(rows.map((r) => [r.character, r.entry]));
  const hasChinese = (entry: Entry | undefined) =>
    (entry?.blocks ?? []).some((b) => b.content.some((g) => g.some(isChineseDefinition)));
  let standard = 0;
  let standardComplete = 0;
  let standardChinese = 0;
  for (const u of chars) {
    if (!u.standard) continue;
    standard++;
    const entry = entryOf.get(u.char)!;
    const h = entry.blocks?.[0]?.header;
    if (h?.pronunciation && h.radical && h.strokes) standardComplete++;
    const t = traditionalOf(u.char, (h) => entryOf.has(h), traditionalForms);
    if (hasChinese(entry) || (t && hasChinese(entryOf.get(t)))) standardChinese++;
  }
  return { standard, standardComplete, standardChinese };
}

/**
 * A row whose headword, chips or links name a word of the Ministry with a glyph outside Unicode
 * (`{[8e40]}`): written with 〓, as the Ministry's senses are. Two such words stay two rows.
 */
function glyphMarked(row: Row): Row {
  const json = JSON.stringify(row.entry);
  if (!row.character.includes('{[') && !json.includes('{[')) return row;
  return {
    character: withGlyphMarks(row.character),
    entry: JSON.parse(withGlyphMarks(json)) as Entry,
  };
}

/** UTF-16 code unit order: fixed, independent of locale. */
function cmp(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}
