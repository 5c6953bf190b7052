// Builds dict.db from Unihan, CC-CEDICT, cnchar-radical and the classical texts, plus the optional
// classical dictionaries of a sources folder. Same inputs give a byte-identical file.
//
//   node out/src/build.js OUT [SOURCES_DIR] [--classics DIR] [--subset 一,壹,行人]
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { readCedict, cleanSense, type CedictEntry } from './cedict.js';
import { quotationIndex } from './classics.js';
import { type Block, type Entry, type Header, type Sense, SenseType } from './entry.js';
import { readIds } from './ids.js';
import { readKangxi } from './kangxi.js';
import type { Material, MaterialIndex } from './material.js';
import { markPinyin, splitTone } from './pinyin.js';
import { readShuowen } from './shuowen.js';
import { type SourceInfo, sourceList } from './sources.js';
import { findUnihanDir, readUnihan, type UnihanChar } from './unihan.js';
import { writeSearchIndex } from './searchIndex.js';
import { writeDatabase, type Row } from './writer.js';
import { readXuesheng } from './xuesheng.js';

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
  readings: number;
  senses: number;
  examples: number;
  explains: number;
  standard: number;
  standardComplete: number; // standard characters with pinyin, radical and stroke count
  standardChinese: number; // standard characters with at least one Chinese-language sense
  sources: string[];
  seconds: number;
}

/** Prefix chips per character: enough to browse, few enough to read. */
const maxPrefix = 100;
/** Related chips per character (words that end with it). */
const maxRelated = 50;

type Script = 'simplified' | 'traditional';

interface WordRow {
  entries: CedictEntry[];
}

export function build(options: BuildOptions): BuildSummary {
  const started = process.hrtime.bigint();
  const log = options.log ?? ((line: string) => console.log(line));
  const elapsed = () => Number(process.hrtime.bigint() - started) / 1e9;
  const stage = (what: string) => log(`[dict ${elapsed().toFixed(1).padStart(5)}s] ${what}`);
  const sources = options.sourcesDir;
  const optional = (rel: string) => (sources && existsSync(join(sources, rel)) ? join(sources, rel) : undefined);
  const used = new Set<string>(['Unihan', 'CC-CEDICT', 'cnchar-radical']);

  const unihanDir = findUnihanDir(sources);
  const unihan = readUnihan(unihanDir);
  stage(`Unihan from ${unihanDir}: ${unihan.size} characters with a reading`);

  const cedict = readCedict();
  stage(`CC-CEDICT: ${cedict.length} entries`);

  const require = createRequire(import.meta.url);
  const radical = require('cnchar-radical') as (s: string) => { struct: string }[];

  const shuowenPath = optional('shuowen/shuowen.jsonl');
  const shuowen: MaterialIndex = shuowenPath ? readShuowen(shuowenPath) : new Map();
  const xueshengPath = optional('xuesheng-zidian/xszd.txt');
  const xuesheng = xueshengPath
    ? readXuesheng(xueshengPath, (c) => unihan.get(c)?.readings ?? [])
    : { senses: new Map(), links: new Map<string, string>() };
  const kangxiDir = optional('kangxi-open/xml');
  const kangxi: MaterialIndex = kangxiDir
    ? readKangxi(kangxiDir, (c) => unihan.get(c)?.readings ?? [])
    : new Map();
  const idsPath = optional('cjkvi-ids/ids.txt');
  const ids = idsPath ? readIds(idsPath) : new Map<string, string>();
  if (shuowenPath) used.add('說文解字 (段注)');
  if (xueshengPath) used.add('學生字典');
  if (kangxiDir) used.add('康熙字典');
  if (idsPath) used.add('CJKVI IDS');
  stage(
    sources
      ? `optional sources from ${sources}: 說文 ${shuowen.size}, 學生字典 ${xuesheng.senses.size}, ` +
          `康熙 ${kangxi.size} headwords, IDS ${ids.size}`
      : 'no optional sources folder: default sources only',
  );

  const keep = (w: string) => !options.subset || options.subset.has(w);

  // Word rows: one per written form, so that a traditional and a simplified spelling each have
  // their row; single characters known to Unihan become character rows instead.
  const words = new Map<string, WordRow>();
  const charSenses = new Map<string, CedictEntry[]>();
  for (const e of cedict) {
    for (const form of new Set([e.simplified, e.traditional])) {
      if (unihan.has(form)) {
        const list = charSenses.get(form);
        if (list) list.push(e);
        else charSenses.set(form, [e]);
        continue;
      }
      if (!keep(form)) continue;
      const row = words.get(form);
      if (row) row.entries.push(e);
      else words.set(form, { entries: [e] });
    }
  }
  const chars = [...unihan.values()].filter((u) => keep(u.char)).sort((a, b) => cmp(a.char, b.char));
  const wordForms = [...words.keys()].sort(cmp);
  const headwords = new Set<string>([...chars.map((c) => c.char), ...wordForms]);

  // Words that begin, and words that end, with a character, per script of the word's spelling.
  const starts = { simplified: new Map<string, string[]>(), traditional: new Map<string, string[]>() };
  const ends = { simplified: new Map<string, string[]>(), traditional: new Map<string, string[]>() };
  const add = (map: Map<string, string[]>, key: string, w: string) => {
    const list = map.get(key);
    if (list) list.push(w);
    else map.set(key, [w]);
  };
  for (const w of wordForms) {
    const cps = [...w];
    if (cps.length < 2) continue;
    const [first, last] = [cps[0], cps[cps.length - 1]];
    const scripts = new Set(words.get(w)!.entries.map((e) => (e.simplified === w ? 'simplified' : 'traditional')));
    for (const s of scripts) {
      if (unihan.has(first)) add(starts[s], first, w);
      if (unihan.has(last) && last !== first) add(ends[s], last, w);
    }
  }
  // A character spelt alike in both scripts takes the simplified spellings, so that 行 does not
  // list both 行車 and 行车.
  const wordsOf = (index: typeof starts, c: string) =>
    [...(index.simplified.get(c)?.length ? index.simplified : index.traditional).get(c) ?? []].sort(
      (a, b) => [...a].length - [...b].length || cmp(a, b),
    );

  let classics = options.classicsDir;
  if (!classics) classics = optional('chinese-poetry');
  let quotations = new Map<string, string[]>();
  if (classics && existsSync(join(classics, 'lunyu.json'))) {
    quotations = quotationIndex(classics, new Set(chars.map((c) => c.char)));
    used.add('chinese-poetry');
    stage(`classical texts from ${classics}: quotations for ${quotations.size} characters`);
  } else {
    stage('classical texts not found: no quotations');
  }

  const rows: Row[] = [];
  const summary = {
    readings: 0,
    senses: 0,
    examples: 0,
    standard: 0,
    standardComplete: 0,
    standardChinese: 0,
  };
  const count = (entry: Entry) => {
    for (const b of entry.blocks ?? []) {
      summary.readings++;
      for (const g of b.content)
        for (const s of g) {
          summary.senses++;
          summary.examples += s.examples?.length ?? 0;
        }
    }
  };

  for (const u of chars) {
    const entry = characterEntry(u);
    count(entry);
    if (u.standard) {
      summary.standard++;
      const h = entry.blocks?.[0]?.header;
      if (h?.pronunciation && h.radical && h.strokes) summary.standardComplete++;
      const chinese = (entry.blocks ?? []).some((b) =>
        b.content.some((g) => g.some((s) => s.type && s.type !== SenseType.english && s.type !== SenseType.quotations)),
      );
      if (chinese) summary.standardChinese++;
    }
    rows.push({ character: u.char, entry });
  }
  stage(`${chars.length} character entries`);
  for (const w of wordForms) {
    const entry = wordEntry(w, words.get(w)!.entries);
    count(entry);
    rows.push({ character: w, entry });
  }
  stage(`${wordForms.length} word entries`);

  const info: SourceInfo[] = sourceList;
  const explains = writeDatabase(options.out, rows, info, used);
  writeSearchIndex(options.out);
  stage(`wrote ${options.out}`);

  return {
    entries: rows.length,
    characters: chars.length,
    words: wordForms.length,
    ...summary,
    explains,
    sources: [...used],
    seconds: elapsed(),
  };

  function characterEntry(u: UnihanChar): Entry {
    const c = u.char;
    const english = charSenses.get(c) ?? [];
    const readings = [...u.readings];
    for (const e of english) {
      const r = markPinyin(e.pinyin.toLowerCase());
      if (/^[\p{L}\p{M}]+$/u.test(r) && !readings.includes(r)) readings.push(r);
    }
    const struct = radical(c)[0]?.struct || ids.get(c) || undefined;
    const header = (pronunciation: string): Header => ({
      character: c,
      pronunciation,
      ...(u.radical ? { radical: u.radical } : {}),
      ...(u.strokes ? { strokes: u.strokes } : {}),
      ...(struct ? { struct } : {}),
      ...(u.variants.length ? { variant: u.variants.join('、') } : {}),
    });
    const blocks: Block[] = readings.map((r) => ({ header: header(r), content: [] }));
    if (!blocks.length) blocks.push({ header: header(''), content: [] });

    // Classical material of the character and, for a simplified character, of its traditional
    // forms; a character the classical books do not list (卧, 既) borrows that of its
    // equivalent forms (臥, 旣), labelled with the form it comes from.
    const indexes = [shuowen, xuesheng.senses, kangxi];
    const listed = (f: string) => indexes.some((index) => index.has(f));
    let forms = [c, ...u.traditional];
    let borrowed = false;
    if (!forms.some(listed)) {
      forms = u.equivalents.filter(listed);
      borrowed = true;
    }
    const label = (type: string | undefined, form: string) =>
      form !== c && (borrowed || u.traditional.length > 1) ? `${type}·${form}` : type;
    for (const index of indexes) {
      for (const form of forms) {
        for (const m of index.get(form) ?? []) {
          blocks[placeOf(m, readings, u.common)].content.push([{ ...m.sense, type: label(m.sense.type, form) }]);
        }
      }
    }

    let anyEnglish = false;
    const script: Script = u.traditional.length || !u.simplified.length ? 'simplified' : 'traditional';
    blocks.forEach((b, i) => {
      const senses: Sense[] = [];
      for (const e of english) {
        if (markPinyin(e.pinyin.toLowerCase()) !== readings[i]) continue;
        const s = e.simplified === c ? 'simplified' : e.traditional === c ? 'traditional' : script;
        const sense = englishSense(e.senses.map((text) => cleanSense(text, s, markPinyin)));
        if (sense) senses.push(sense);
      }
      if (senses.length) {
        b.content.push(senses);
        anyEnglish = true;
      }
    });
    if (!anyEnglish && u.definition) blocks[0].content.push([{ type: SenseType.english, explain: u.definition }]);

    const quoted = quotations.get(c);
    if (quoted?.length) blocks[0].content.push([{ type: SenseType.quotations, explain: '古籍用例', examples: quoted }]);

    const entry: Entry = { blocks };
    const prefix = wordsOf(starts, c)
      .slice(0, maxPrefix)
      .map((w) => '～' + w.slice(c.length));
    if (prefix.length) entry.prefix = prefix;
    const related = wordsOf(ends, c)
      .slice(0, maxRelated)
      .map((w) => w.slice(0, -c.length) + '～');
    if (related.length) entry.related = related;
    const link = forms.map((f) => xuesheng.links.get(f)).find((l) => l !== undefined);
    if (link && link !== c && headwords.has(link)) entry.link = link;
    return entry;
  }

  function wordEntry(w: string, entries: CedictEntry[]): Entry {
    const blocks: Block[] = [];
    const byReading = new Map<string, Block>();
    let link: string | undefined;
    for (const e of entries) {
      const script: Script = e.simplified === w ? 'simplified' : 'traditional';
      const other = script === 'simplified' ? e.traditional : e.simplified;
      const pronunciation = markPinyin(e.pinyin);
      let block = byReading.get(pronunciation);
      if (!block) {
        block = { header: { character: w, pronunciation }, content: [] };
        byReading.set(pronunciation, block);
        blocks.push(block);
      }
      if (other !== w) {
        const variants = new Set(block.header.variant?.split('、') ?? []);
        variants.add(other);
        block.header.variant = [...variants].join('、');
      }
      const texts = e.senses.map((s) => cleanSense(s, script, markPinyin));
      if (e.classifiers.length) {
        const cls = [...new Set(e.classifiers.map((c) => (script === 'simplified' ? c[1] : c[0])))];
        texts.push(`CL: ${cls.join('、')}`);
      }
      const sense = englishSense(texts);
      if (sense) block.content.push([sense]);
      if (e.variantOf && !link) {
        const target = script === 'simplified' ? e.variantOf[1] : e.variantOf[0];
        if (target !== w && headwords.has(target)) link = target;
      }
    }
    return link ? { blocks, link } : { blocks };
  }
}

/**
 * The English senses of one CC-CEDICT entry as one sense, "to speak / to say / to talk": one line
 * to read instead of a tall list of fragments.
 */
function englishSense(texts: string[]): Sense | undefined {
  const kept = texts.filter(Boolean);
  return kept.length ? { type: SenseType.english, explain: kept.join(' / ') } : undefined;
}

/**
 * The block a classical sense belongs to: same reading and tone, else same reading, else the first.
 * A source's main reading may have drifted since (學生字典's "何彭切(Heng)" and 康熙's "音蘅" for
 * 行 are today's xíng): it goes to a later block only when that reading is still in common use.
 */
function placeOf(m: Material, readings: string[], common: string[]): number {
  const i = matchingBlock(m, readings);
  if (m.primary && i > 0 && common.length && !common.includes(readings[i])) return 0;
  return i;
}

function matchingBlock(m: Material, readings: string[]): number {
  if (!m.reading || readings.length < 2) return 0;
  const split = readings.map(splitTone);
  let i = split.findIndex((r) => m.reading!.bare.has(r.bare) && m.reading!.tones.includes(r.tone));
  if (i < 0) i = split.findIndex((r) => m.reading!.bare.has(r.bare));
  if (i < 0 && m.reading.bare.size === 0) {
    const byTone = split.map((r, k) => (m.reading!.tones.includes(r.tone) ? k : -1)).filter((k) => k >= 0);
    if (byTone.length === 1) i = byTone[0];
  }
  return i < 0 ? 0 : i;
}

/** UTF-16 code unit order: fixed, independent of locale. */
function cmp(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}
