// The entry of one character: a block per reading, holding the classical senses that belong to
// it, the Ministry's senses, the English senses and the quotations of the classics.
import { type CedictEntry, cleanSense } from './cedict.js';
import type { Context } from './context.js';
import { type Block, type Entry, type Header, type Sense, SenseType } from './entry.js';
import type { Material, MaterialIndex, Reading } from './material.js';
import { moeReading } from './moe.js';
import { idsStructure, oneComponent, type StructureSources, topParts } from './ids.js';
import { dropRepeats, isSelfVariant } from './noise.js';
import { allows, type FanqieReading, guangyunReadings, initialOf } from './fanqie.js';
import { markPinyin, markSyllable, splitTone } from './pinyin.js';
import type { UnihanChar } from './unihan.js';

/** Prefix chips per character: enough to browse, few enough to read. */
const maxPrefix = 100;
/** Related chips per character (words that end with it). */
const maxRelated = 50;
/** Quotations of the classics per block. */
const maxQuotations = 3;

const classicalTypes = new Set<string>([SenseType.shuowen, SenseType.xuesheng, SenseType.kangxi]);
const isClassical = (s: Sense) => classicalTypes.has((s.type ?? '').split('·')[0]);

/** How classical senses and quotations found their reading, for the data report. */
export interface PlacementStats {
  /** Senses whose reading comes from a 反切 that 廣韻 lets the rule read. */
  fanqie: number;
  /** Of those, under a block whose reading the 反切 does not give: "行 háng 戸浪切 …", a few. */
  other: number;
  otherExamples: string[];
  /** Of those, because the sense says it is another word's ("通盍", "與導通"). */
  otherByWord: number;
  /** Of those, because the 反切 gives none of the headword's readings: left on the first block. */
  unsure: number;
  /** Placed by the homophone (音X), the 反切 allowing none of the headword's readings. */
  heard: number;
  /** Under a character's only block, though its 反切 gives another reading. */
  single: number;
  /** Placed by 漢語大字典's tone of the syllable the 反切 spells (於 央居切 yú). */
  retoned: number;
  /** Clauses that a word around the character would have placed, left out: [why, count]. */
  quotationsLeft: Map<string, number>;
}

const unlabelled = (reading: string) => reading.replace(/（[^）]*）/g, '').trim();

/** How placeOf chose a block, when not by the 反切 alone. */
export interface Placed {
  unsure: boolean;
  heard: boolean;
  retoned: boolean;
}

export const newPlacementStats = (): PlacementStats => ({
  fanqie: 0,
  other: 0,
  otherExamples: [],
  otherByWord: 0,
  unsure: 0,
  heard: 0,
  single: 0,
  retoned: 0,
  quotationsLeft: new Map(),
});

/** The blocks of one written form: one per reading, in the order the readings were found. */
class FormBlocks {
  readonly readings: string[] = [];
  readonly blocks: Block[] = [];
  /** The block of 康熙's main reading paragraph: the entry opens on it. */
  main?: Block;
  constructor(
    private readonly header: (pronunciation: string) => Header,
    readings: string[],
    readonly common: string[],
    private readonly stats?: PlacementStats,
    readonly hanyu: string[] = [],
    /** What the form's 廣韻 反切 spell. */
    readonly guangyun: FanqieReading[] = [],
  ) {
    for (const r of readings) this.at(r);
  }
  /** The block of a reading, made when new. */
  at(reading: string): Block {
    let i = this.readings.indexOf(reading);
    if (i < 0) {
      i = this.readings.push(reading) - 1;
      this.blocks.push({ header: this.header(reading), content: [] });
    }
    return this.blocks[i];
  }
  /**
   * The block of a sense; `within`, the readings of the form whose material it is, when a row
   * holds several forms' (发: 發 and 髮), so that 髮's 方伐切 is read against 髮's readings only.
   */
  place(m: Material, readingOf: (c: string) => string | undefined, within?: Set<string>): Block {
    if (!this.blocks.length) this.at('');
    // "與導通", "通「悅」" in a sense that gives no reading of its own: the sense is the other
    // word's, read as that word is read.
    const own = /音\p{Script=Han}|切/u.test(m.sense.explain);
    const other = own
      ? null
      : /(?:與(\p{Script=Han})[同通]|通「?(\p{Script=Han}))/u.exec(m.sense.explain);
    const r = other ? readingOf(other[1] ?? other[2]) : undefined;
    // A block the Ministry heads with a label ("（又音）hóng") is read without it.
    const all = this.readings.map(unlabelled);
    let at = all.map((_, i) => i).filter((i) => !within || within.has(all[i]));
    if (!at.length) at = all.map((_, i) => i);
    const readings = at.map((i) => all[i]);
    const byWord = !!r && readings.includes(r);
    const how: Placed = { unsure: false, heard: false, retoned: false };
    const block = byWord
      ? this.blocks[at[readings.indexOf(r)]]
      : this.blocks[at[placeOf(m, readings, this.common, how, this.hanyu, this.guangyun)]];
    if (!this.main && m.primary && m.sense.type === SenseType.kangxi) this.main = block;
    const st = this.stats;
    if (st && m.reading?.exact && m.sense.type === SenseType.kangxi) {
      st.fanqie++;
      if (how.heard) st.heard++;
      if (how.retoned) st.retoned++;
      const fits = allows(m.reading, unlabelled(block.header.pronunciation));
      if (!fits && readings.length < 2) st.single++;
      else if (!fits) {
        st.other++;
        if (byWord) st.otherByWord++;
        if (how.unsure) st.unsure++;
        if (st.otherExamples.length < 6 && how.unsure)
          st.otherExamples.push(
            `${block.header.character} ${block.header.pronunciation} ${m.sense.explain.slice(0, 14)}`,
          );
      }
    }
    return block;
  }
}

export function characterEntry(ctx: Context, u: UnihanChar): Entry {
  const c = u.char;
  const structOf = (f: string) => structure(ctx, f);
  const headerOf = (form: UnihanChar) => {
    const struct = structOf(form.char);
    return (pronunciation: string): Header => ({
      character: form.char,
      pronunciation,
      ...(form.radical ? { radical: form.radical } : {}),
      ...(form.strokes ? { strokes: form.strokes } : {}),
      ...(struct ? { struct } : {}),
      ...(form.variants.length ? { variant: form.variants.join('、') } : {}),
    });
  };
  const english = ctx.charSenses.get(c) ?? [];
  const englishReadings = readingsOfEnglish(english);
  // Readings of today: those of running text and those the Ministry's dictionary gives.
  const moe = ctx.moe.entries.get(c) ?? [];
  const common = [...u.common, ...moe.map((h) => moeReading(h.pinyin))];
  // A simplified character that stands for several traditional ones (后: 后, 後) shows each
  // traditional form's material in blocks headed by that form; one that stands for one (说: 說)
  // takes its material into its own blocks, and with it every reading of that form (乐 yào of 樂,
  // 盖 hé of 蓋), which is written so in simplified text.
  const several = standsForSeveral(ctx, c);
  const lent = several ? [] : u.traditional;
  const lentReadings = lent.flatMap((t) => readingsOfForm(ctx, t));
  common.push(
    ...lent.flatMap((t) => [
      ...(ctx.unihan.get(t)?.common ?? []),
      ...(ctx.moe.entries.get(t) ?? []).map((h) => moeReading(h.pinyin)),
    ]),
  );
  const spelt = (f: string) => guangyunOf(ctx, f).map((g) => g.reading);
  const own = new FormBlocks(
    headerOf(u),
    [...u.readings, ...englishReadings, ...lentReadings],
    common,
    ctx.placement,
    [...(u.hanyu ?? []), ...lent.flatMap((t) => ctx.unihan.get(t)?.hanyu ?? [])],
    [c, ...lent].flatMap(spelt),
  );

  const others = new Map<string, FormBlocks>();
  const blocksOf = (form: string): FormBlocks => {
    if (form === c || !several) return own;
    let fb = others.get(form);
    if (!fb) {
      const f = ctx.unihan.get(form) ?? u;
      // The form's readings as its own entry has them, so that its senses find the same blocks.
      const moeOf = (ctx.moe.entries.get(form) ?? []).map((h) => moeReading(h.pinyin));
      fb = new FormBlocks(
        headerOf(f === u ? { ...u, char: form } : f),
        [...f.readings, ...readingsOfEnglish(ctx.charSenses.get(form) ?? [])],
        [...f.common, ...moeOf],
        ctx.placement,
        f.hanyu,
        spelt(form),
      );
      others.set(form, fb);
    }
    return fb;
  };

  // Classical material of the character and of its traditional forms; a source that lists none
  // of them lends that of an equivalent form (為 from 爲, 卧 from 臥), labelled with that form.
  const forms = [c, ...u.traditional];
  const firstReading = (f: string) => ctx.unihan.get(f)?.readings[0];
  const label = (type: string | undefined, form: string, borrowed: boolean) =>
    form !== c && (borrowed || u.traditional.length > 1 || several) ? `${type}·${form}` : type;
  // Reading notes (type 音) are kept for a character that has no sense otherwise.
  const classical = (index: MaterialIndex, notes = false) => {
    const wanted = (m: Material) => (m.sense.type === SenseType.reading) === notes;
    const has = (f: string) => (index.get(f) ?? []).some(wanted);
    let from = forms.filter(has);
    const borrowed = !from.length;
    // A simplified character borrows where its traditional form does (说 from 説, as 說 does).
    if (borrowed)
      from = [...u.equivalents, ...lent.flatMap((t) => ctx.unihan.get(t)?.equivalents ?? [])]
        .filter(has)
        .slice(0, 1);
    // The lending form's readings are the headword's too (說 tuō, 他括切, is listed under 説).
    if (borrowed && from.length) for (const r of ctx.unihan.get(from[0])?.readings ?? []) own.at(r);
    for (const form of from) {
      const target = borrowed ? own : blocksOf(form);
      // One of several forms a row takes in (发: 發, 髮): its material goes by its own readings.
      const within =
        target === own && form !== c && lent.length > 1
          ? new Set(readingsOfForm(ctx, form))
          : undefined;
      for (const m of (index.get(form) ?? []).filter((m) => wanted(m) && !pointsAtRow(m, c)))
        target
          .place(m, firstReading, within)
          .content.push([{ ...m.sense, type: label(m.sense.type, form, borrowed) }]);
    }
  };
  classical(ctx.shuowen);
  // The Ministry's labels of a reading (（讀音）, （語音）, （又音）) head the block it joins.
  const labelled = new Map<Block, string>();
  for (const h of moe) {
    const r = moeReading(h.pinyin);
    // A variant form's entry ("「丟」的異體字。") may give no reading: it goes to the first block.
    const block = !r
      ? own.at(own.readings[0] ?? '')
      : own.readings.includes(r)
        ? own.at(r)
        : own.at(h.pinyin);
    if (r && /（/.test(h.pinyin) && !labelled.has(block)) labelled.set(block, h.pinyin);
    for (const s of h.senses) block.content.push([s]);
  }
  classical(ctx.xuesheng.senses);
  classical(ctx.kangxi);

  let anyEnglish = false;
  const script = u.traditional.length || !u.simplified.length ? 'simplified' : 'traditional';
  for (const e of english) {
    const r = markPinyin(e.pinyin.toLowerCase());
    const fb = e.traditional !== c && others.has(e.traditional) ? others.get(e.traditional)! : own;
    const s = e.simplified === c ? 'simplified' : e.traditional === c ? 'traditional' : script;
    const texts = e.senses
      .map((t) => cleanSense(t, s, markPinyin))
      .filter((t) => !isSelfVariant(t, c));
    const sense = englishSense(texts);
    if (!sense) continue;
    const block = fb.at(r);
    // The English senses of one reading make one numbered group.
    const last = block.content[block.content.length - 1];
    if (last?.[0]?.type === SenseType.english) last.push(sense);
    else block.content.push([sense]);
    anyEnglish = true;
  }
  if (!anyEnglish && u.definition) {
    if (!own.blocks.length) own.at('');
    own.blocks[0].content.push([{ type: SenseType.english, explain: u.definition }]);
  }

  const groups = [own, ...others.values()];
  const senseless = () => groups.every((fb) => fb.blocks.every((b) => !b.content.length));
  if (senseless()) classical(ctx.kangxi, true);
  if (senseless()) own.at(own.readings[0] ?? '').content.push([unihanNote(ctx, u)]);
  for (const fb of groups)
    addQuotations(ctx, fb, fb === own ? c : (fb.blocks[0]?.header.character ?? c), u);
  // Only now: quotations find their block by its bare reading.
  for (const [block, pinyin] of labelled) block.header.pronunciation = pinyin;
  // A traditional form's reading that the simplified character does not have stays on that form's
  // own row: 乾 qián (乾坤) is never written 干, nor 幹 hán.
  const ownReadings = new Set([...own.readings, ...common].map(moeReading));
  const blocks = [
    ...ordered(own),
    ...[...others.values()].flatMap((fb) =>
      ordered(fb).filter((b) => ownReadings.has(moeReading(b.header.pronunciation))),
    ),
  ];
  // A character no reading field gives (康熙 lists thousands): its reading as 康熙 gives it.
  if (!u.readings.length && blocks.every((b) => !unlabelled(b.header.pronunciation))) {
    const derived = derivedReading(ctx, c);
    if (derived) for (const b of blocks) b.header.pronunciation = derived;
  }
  middleChinese(ctx, blocks, (form) => (form === c || !several ? own : others.get(form)));
  if (!blocks.length) blocks.push({ header: headerOf(u)(u.readings[0] ?? ''), content: [] });

  const entry: Entry = { blocks };
  const prefix = ctx
    .prefixOf(c)
    .slice(0, maxPrefix)
    .map((w) => '～' + w.slice(c.length));
  if (prefix.length) entry.prefix = prefix;
  const related = ctx
    .relatedOf(c)
    .slice(0, maxRelated)
    .map((w) => w.slice(0, -c.length) + '～');
  if (related.length) entry.related = related;
  const variants = new Set([...u.traditional, ...u.equivalents]);
  const link =
    standardForm(ctx, u) ??
    forms.map((f) => ctx.xuesheng.links.get(f)).find((l) => l !== undefined) ??
    forms.map((f) => ctx.xuesheng.mentions.get(f)).find((l) => l !== undefined && variants.has(l));
  if (link && link !== c && ctx.headwords.has(link)) entry.link = link;
  return entry;
}

/**
 * The standard form of an old one: 爲 說文 and 康熙 write for 為, 説 旣 靑 眞 卽 for 說 既 青 真 即.
 * An old form is a character that the Ministry's dictionary does not list and that is no
 * simplified form; its standard forms are the ones the Ministry does list among CC-CEDICT's
 * "variant of" (旣, 靑: Unihan relates them to nothing) and Unihan's semantic and z-variants.
 * The link goes to the first, one with the same simplified form first.
 */
export function standardForms(ctx: Pick<Context, 'moe' | 'charSenses'>, u: UnihanChar): string[] {
  if (ctx.moe.entries.has(u.char) || u.traditional.length) return [];
  const named = (ctx.charSenses.get(u.char) ?? []).flatMap((e) =>
    e.traditional === u.char && e.variantOf ? [e.variantOf[0]] : [],
  );
  return [...new Set([...named, ...u.equivalents])].filter(
    (e) => e !== u.char && ctx.moe.entries.has(e),
  );
}

function standardForm(ctx: Context, u: UnihanChar): string | undefined {
  const listed = standardForms(ctx, u);
  return listed.find((e) => ctx.fold(e) === ctx.fold(u.char)) ?? listed[0];
}

/** The readings 廣韻 records for a form by a 反切, read with Unihan's modern readings. */
function guangyunOf(ctx: Context, form: string) {
  return guangyunReadings(
    form,
    (c) => ctx.unihan.get(c)?.readings ?? [],
    (c) => ctx.unihan.get(c)?.equivalents ?? [],
  );
}

/**
 * The Middle Chinese of a block's reading, first in the block: the 廣韻 reading of the heading
 * form (of its one traditional form for a simplified character) whose 反切 gives the block's
 * reading today, "盧各切，來母鐸韻入聲" under 樂 lè. Only where that is unambiguous: a 反切 that
 * fits several blocks of the form, or a block that several fit (樂 yào: 五教切, and 五角切, which
 * is yuè though the rule spells it yào), gets none.
 */
function middleChinese(
  ctx: Context,
  blocks: Block[],
  groupOf: (form: string) => FormBlocks | undefined,
): void {
  const syllable = (b: Block) => b.header.pronunciation.replace(/（[^）]*）/g, '').trim();
  for (const form of new Set(blocks.map((b) => b.header.character))) {
    const own = blocks.filter((b) => b.header.character === form);
    let found = guangyunOf(ctx, form);
    const traditional = ctx.unihan.get(form)?.traditional ?? [];
    if (!found.length && traditional.length === 1) found = guangyunOf(ctx, traditional[0]);
    found = [...new Map(found.map((g) => [g.text, g])).values()];
    // Read as the paragraphs that carry the same 反切 are placed (於 央居切 under yú).
    const group = groupOf(form);
    const fits = found.map((g) => {
      const retoned =
        group &&
        retonedReading(
          g.reading,
          own.map(syllable),
          group.common,
          group.hanyu,
          found.map((f) => f.reading),
        );
      return own.filter((b) =>
        retoned ? syllable(b) === retoned : allows(g.reading, syllable(b)),
      );
    });
    for (const b of own) {
      const mine = found.filter((_, i) => fits[i].includes(b));
      if (mine.length === 1 && fits[found.indexOf(mine[0])].length === 1)
        b.content.unshift([{ type: SenseType.guangyun, explain: mine[0].text }]);
    }
  }
}

/**
 * What can be said of a character no source defines: the forms Unihan relates it to and the pages of
 * the printed dictionaries that list it, else that the sources give no meaning.
 */
export function unihanNote(ctx: Pick<Context, 'headwords'>, u: UnihanChar): Sense {
  const known = (cs: string[]) => cs.filter((c) => ctx.headwords.has(c));
  const quote = (cs: string[]) => cs.map((c) => `「${c}」`).join('');
  const said: string[] = [];
  const traditional = known(u.traditional);
  const simplified = known(u.simplified);
  const same = known(u.equivalents);
  if (traditional.length) said.push(`${quote(traditional)}的簡化字`);
  if (simplified.length) said.push(`簡化字作${quote(simplified)}`);
  if (same.length) said.push(`同${quote(same)}`);
  if (!said.length) said.push('本典所據資料未載釋義');
  if (u.references.length) said.push(`見${u.references.join('、')}`);
  return { type: SenseType.unihan, explain: said.join('；') + '。' };
}

/** The readings of a character's CC-CEDICT entries, one syllable each. */
function readingsOfEnglish(english: CedictEntry[]): string[] {
  return english
    .map((e) => markPinyin(e.pinyin.toLowerCase()))
    .filter((r) => /^[\p{L}\p{M}]+$/u.test(r));
}

/**
 * The structure of a character as dictionaries analyse it: cnchar's for the characters it knows,
 * else from its IDS. A radical (馬 鳥 長 魚 戶) is one component unless it divides into other
 * radicals of two strokes or more (音: 立 日) and its simplified form is no single shape either:
 * an ideographic description splits such a single shape by its strokes, and 馬 would come out
 * 半包围.
 */
export function structure(
  ctx: Pick<Context, 'radical' | 'ids' | 'radicals' | 'unihan'>,
  f: string,
): string | undefined {
  const own = ctx.radical(f)[0]?.struct;
  if (own) return own;
  const ids = ctx.ids.get(f);
  const src = structureSources(ctx);
  if (ctx.radicals.has(f)) {
    const parts = ids ? topParts(ids) : undefined;
    const compound = parts?.every(
      (p) => ctx.radicals.has(p) && (ctx.unihan.get(p)?.strokes ?? 0) >= 2,
    );
    // 貝 divides into 目 and 八, yet is one shape, as its simplified form 贝 is.
    const s = src.simplifiedOf(f);
    if (!compound || (s && src.known(s) === oneComponent)) return oneComponent;
  }
  return idsStructure(src, f);
}

/** What the IDS rule of structure reads: the IDS, simplified forms and cnchar's labels. */
export function structureSources(
  ctx: Pick<Context, 'radical' | 'ids' | 'unihan'>,
): StructureSources {
  return {
    ids: ctx.ids,
    simplifiedOf: (c) => {
      const s = ctx.unihan.get(c)?.simplified ?? [];
      return s.length === 1 ? s[0] : undefined;
    },
    known: (c) => ctx.radical(c)[0]?.struct,
  };
}

/**
 * A note on the shape that only says the form is now written as the row's own character (爲's
 * "［解字］今通作為。", lent to 為): on that row it points at itself.
 */
function pointsAtRow(m: Material, c: string): boolean {
  return (
    m.sense.type === SenseType.shape &&
    new RegExp(`^(?:今)?(?:通|俗)?作「?${c}」?。?$`, 'u').test(m.sense.explain)
  );
}

/** A character's readings: Unihan's and the Ministry's heteronyms'. */
function readingsOfForm(ctx: Context, form: string): string[] {
  return [
    ...(ctx.unihan.get(form)?.readings ?? []),
    ...(ctx.moe.entries.get(form) ?? []).map((h) => moeReading(h.pinyin)).filter(Boolean),
  ];
}

/**
 * A simplified character that stands for several traditional ones (后: 后, 後). Unihan also lists
 * 义 and 丢 among their own traditional forms; only a character that the old books know in its
 * own right has material of its own to keep apart.
 */
export function standsForSeveral(ctx: Context, c: string): boolean {
  return !!ctx.unihan.get(c)?.several && (ctx.shuowen.has(c) || ctx.xuesheng.senses.has(c));
}

/**
 * The blocks of a form in reading order: the opening one (康熙's main reading, else the standard
 * reading), then by the classical material they hold, most first; readings only modern sources
 * know follow; blocks left without a sense go.
 */
function ordered(fb: FormBlocks): Block[] {
  const weight = (b: Block) => b.content.reduce((n, g) => n + g.filter(isClassical).length, 0);
  fb.blocks.forEach(dropRepeats);
  // 學生字典's notes on the shape (［解字］) close their block.
  const isShape = (g: Sense[]) => (g[0]?.type ?? '').split('·')[0] === SenseType.shape;
  for (const b of fb.blocks)
    b.content = [...b.content.filter((g) => !isShape(g)), ...b.content.filter(isShape)];
  // The entry opens on 康熙's main reading, else on the standard reading (the first: kMandarin).
  const opening = [fb.main, fb.blocks[0]].find((b) => b && b.content.length > 0);
  return fb.blocks
    .map((b, i) => ({ b, i, w: weight(b) }))
    .filter((x) => x.b.content.length > 0)
    .sort(
      (x, y) =>
        Number(y.b === opening) - Number(x.b === opening) ||
        Number(y.w > 0) - Number(x.w > 0) ||
        y.w - x.w ||
        x.i - y.i,
    )
    .map((x) => x.b);
}

/**
 * Quotations of the classics for each block of a form: clauses that hold the form (as stored, or
 * through folding when that is unambiguous), under the reading they illustrate. With several
 * readings, a clause goes where a word around the character tells its reading, else nowhere.
 */
function addQuotations(ctx: Context, fb: FormBlocks, form: string, u: UnihanChar): void {
  if (!ctx.classics) return;
  const live = fb.blocks.filter((b) => b.content.length);
  if (!live.length) return;
  const picked = new Map<Block, Map<number, string>>();
  // A row quotes texts in its own script: a simplified character (说, 乐) the books stored in
  // simplified characters, every other row those stored in traditional ones. A classical text's
  // script is never converted (于/於, 后/後, 云/雲 cannot be told apart again).
  // A clause written alike in both scripts is the same text in either (子曰：君子不器).
  const simplifiedRow = u.traditional.length > 0 && !standsForSeveral(ctx, u.char);
  for (const q of ctx.classics.clausesWith(form)) {
    if (q.simplified !== simplifiedRow && !(q.simplified && q.alikeText)) continue;
    // A quotation quotes its headword as written: 歷年 is no example of 曆, nor 須臾 of 鬚, nor
    // 形單影隻 of 只, though 只 stands for 隻 too (the look-up of 只 shows 隻's row).
    if (!q.clause.includes(form) || !q.clause.includes(u.char)) continue;
    // In a text stored in simplified characters 后 may be 後: such a form is quoted from the
    // texts stored in traditional characters only.
    if (standsForSeveral(ctx, form) && ctx.fold(q.clause) === q.clause) continue;
    const block = live.length === 1 ? live[0] : readingBlock(ctx, live, q.clause, form);
    if (!block) continue;
    if ('leftOut' in block) {
      const left = ctx.placement?.quotationsLeft;
      if (left) left.set(block.leftOut, (left.get(block.leftOut) ?? 0) + 1);
      continue;
    }
    let books = picked.get(block);
    if (!books) picked.set(block, (books = new Map()));
    const text = q.simplified === simplifiedRow ? q.text : q.alikeText;
    if (text && !books.has(q.book) && books.size < maxQuotations) books.set(q.book, text);
  }
  for (const [block, books] of picked) {
    const examples = [...books.entries()].sort((a, b) => a[0] - b[0]).map(([, t]) => t);
    block.content.push([{ type: SenseType.quotations, explain: '古籍用例', examples }]);
  }
}

/** Words of the Ministry that only name someone or something (夫差: "人名。…"), folded. */
const namesOf = new WeakMap<Context['moe'], Set<string>>();
const nameSense = /^(?:人名|地名|國名|古國名|姓|複姓|山名|水名|河川名|星名|書名|篇名|朝代名|諡號)/;
function names(ctx: Context): Set<string> {
  let set = namesOf.get(ctx.moe);
  if (!set) {
    set = new Set();
    for (const [title, hs] of ctx.moe.entries)
      if (
        [...title].length > 1 &&
        hs.every((h) => h.senses.every((x) => nameSense.test(x.explain)))
      )
        set.add(ctx.fold(title));
    namesOf.set(ctx.moe, set);
  }
  return set;
}

/**
 * The words a block's sources name as used in that reading: their quotations and examples, and
 * 學生字典's and 康熙's "如…" (於穆 in 康熙's 於 wū: 「於穆淸廟」; 與聞 in 學生字典's 與 yù: 「如與聞其事」),
 * but not a gloss (康熙's 與 yù 「參與也」 explains, it does not quote).
 */
function namedText(ctx: Context, block: Block): string {
  const parts: string[] = [];
  for (const s of block.content.flat()) {
    const classical = isClassical(s);
    for (const x of s.examples ?? []) if (classical || /^《/.test(x)) parts.push(x);
    if (classical) parts.push(...(s.explain.match(/如[^。；]*/g) ?? []));
  }
  return ctx.fold(parts.join('\n'));
}

const named = new WeakMap<Block, string>();

/** Particles, which stand beside a word without making one with it (知者樂水: 者樂 is no word). */
const particles = new Set([...'之乎者也矣焉哉而以其於于與所則乃且若夫兮']);

/**
 * The block whose reading a word of the clause gives the character: a word that the sources name
 * under that reading (namedText), with one reading, that is no name (吳王夫差 says nothing of 夫 fú)
 * and that no other word crosses: no word of the classics, and no pair of characters that the eight
 * texts write more often than the word (子顯以致命於穆公: 穆公 is more frequent than 於穆). All
 * such words must agree. A clause that only a word failing these tests would place is left out:
 * `leftOut` says why, for the report.
 */
function readingBlock(
  ctx: Context,
  blocks: Block[],
  clause: string,
  form: string,
): Block | { leftOut: string } | undefined {
  const cps = [...ctx.fold(clause)];
  const target = ctx.fold(form);
  const isWord = (w: string) =>
    (ctx.occurrences.get(w) ?? 0) >= 2 && (ctx.wordReadings.get(w)?.length ?? 0) > 0;
  // Words of the classics in the clause, as [start, end).
  const spans: [number, number][] = [];
  for (let start = 0; start < cps.length; start++)
    for (let len = 2; len <= 4 && start + len <= cps.length; len++)
      if (isWord(cps.slice(start, start + len).join(''))) spans.push([start, start + len]);
  const pairs = (w: string) => ctx.classics?.pairCount(w) ?? 0;
  const binds = (x: string, y: string, n: number) =>
    !particles.has(x) && !particles.has(y) && pairs(x + y) > n;
  const crossed = (s: number, e: number) => {
    const n = pairs(cps.slice(s, e).join(''));
    return (
      spans.some(([a, b]) => a < e && s < b && (a < s || b > e) && (a > s || b < e)) ||
      (s > 0 && binds(cps[s - 1], cps[s], n)) ||
      (e < cps.length && binds(cps[e - 1], cps[e], n))
    );
  };
  const namedIn = (syllable: string, word: string) => {
    const block = blocks.find((b) => b.header.pronunciation.toLowerCase() === syllable);
    if (!block) return false;
    let text = named.get(block);
    if (text === undefined) named.set(block, (text = namedText(ctx, block)));
    return text.includes(word);
  };
  const found = new Set<string>();
  let why = '';
  for (let at = 0; at < cps.length; at++) {
    if (cps[at] !== target) continue;
    for (let len = 2; len <= 4; len++) {
      for (
        let start = Math.max(0, at - len + 1);
        start <= at && start + len <= cps.length;
        start++
      ) {
        const word = cps.slice(start, start + len).join('');
        const readings = ctx.wordReadings.get(word);
        if (readings?.length !== 1) continue;
        const syllable = readings[0][at - start];
        if (names(ctx).has(word)) why ||= 'a name';
        else if (!namedIn(syllable, word)) why ||= 'not named under that reading';
        else if (crossed(start, start + len)) why ||= 'crossed by another word';
        else found.add(syllable);
      }
    }
  }
  if (found.size !== 1) {
    return !found.size && why ? { leftOut: why } : undefined;
  }
  const [syllable] = found;
  return blocks.find((b) => b.header.pronunciation.toLowerCase() === syllable);
}

/** How a header marks a reading that no reading field gives, by what it is read from. */
export const derivedLabel = { fanqie: '（據反切）', homophone: '（據直音）' };

const syllablesOf = new WeakMap<Context['unihan'], Set<string>>();
/** The toneless syllables of Mandarin: those of Unihan's readings. */
function syllables(ctx: Pick<Context, 'unihan'>): Set<string> {
  let set = syllablesOf.get(ctx.unihan);
  if (!set) {
    set = new Set(
      [...ctx.unihan.values()].flatMap((u) => u.readings.map((r) => splitTone(r).bare)),
    );
    syllablesOf.set(ctx.unihan, set);
  }
  return set;
}

/**
 * The reading of 康熙's main paragraph, for a character that no reading field gives: its 反切 read
 * with 廣韻's categories when that gives one syllable and tone, or its homophone's reading that
 * the 反切 allows (a voiceless 入 took any tone: 音X tells which); without a 反切 the rule can read,
 * the homophone's reading. Labelled with what it comes from; undefined when neither decides.
 */
export function derivedReading(
  ctx: Pick<Context, 'kangxi' | 'unihan'>,
  c: string,
): string | undefined {
  const main = (ctx.kangxi.get(c) ?? []).find((m) => m.primary && m.reading);
  const r = main?.reading;
  if (!r) return undefined;
  const like = (r.like ?? []).filter((s) => !r.exact || allows(r, s));
  if (like.length) return (r.exact ? derivedLabel.fanqie : derivedLabel.homophone) + like[0];
  if (!r.exact) return undefined;
  const bare = [...r.bare].filter((b) => syllables(ctx).has(b));
  if (bare.length !== 1 || r.tones.length !== 1) return undefined;
  return derivedLabel.fanqie + markSyllable(bare[0] + String(r.tones[0]));
}

/**
 * The English senses of one CC-CEDICT entry as one sense, "to speak / to say / to talk": one line
 * to read instead of a tall list of fragments.
 */
export function englishSense(texts: string[]): Sense | undefined {
  const kept = texts.filter(Boolean);
  return kept.length ? { type: SenseType.english, explain: kept.join(' / ') } : undefined;
}

/**
 * A syllable whose tone went its own way: when neither 漢語大字典, the Ministry nor running text
 * gives a reading the 反切 allows, and 漢語大字典 gives the same syllable in one other tone, that
 * is how the 反切 is read (於 央居切 is yú; the yū of today's dictionaries is a surname).
 */
function retonedReading(
  r: FanqieReading,
  readings: string[],
  common: string[],
  hanyu: string[],
  guangyun: FanqieReading[],
): string | undefined {
  const fits = readings.filter((s) => allows(r, s));
  const known = (s: string) => hanyu.includes(s) || common.includes(s);
  if (!fits.length || !hanyu.length || fits.some(known)) return undefined;
  // Never a toneless syllable (苜蓿's xu), which no 反切 spells, nor one that another of the
  // form's 廣韻 反切 spells (泭 防無切 fú beside 芳無切 fū): that one is its reading.
  const retoned = readings.filter(
    (s) =>
      hanyu.includes(s) &&
      r.bare.has(splitTone(s).bare) &&
      splitTone(s).tone !== 5 &&
      !guangyun.some((g) => allows(g, s)),
  );
  return retoned.length === 1 ? retoned[0] : undefined;
}

/**
 * The block a classical sense belongs to. A reading from a 反切 goes to a block it allows, the
 * homophone's reading first, then one in use today; a source's main reading stays on the first block
 * when that block's reading is one the 反切 allows (剔 他歷切 音惕 is tī today: a voiceless 入 may
 * take any tone). A 反切 that allows none of the blocks gives way to the homophone when the headword
 * has its reading, else leaves the sense on the first block. Readings given otherwise (學生字典's Wade-Giles): same reading and tone, else same reading,
 * else the first; a main reading may have drifted since (學生字典's "何彭切(Heng)" for 行 is today's
 * xíng): it goes to a later block only when that reading is still in common use.
 */
export function placeOf(
  m: Material,
  readings: string[],
  common: string[],
  how: Placed = { unsure: false, heard: false, retoned: false },
  hanyu: string[] = [],
  guangyun: FanqieReading[] = [],
): number {
  const i = placeBy(m, readings, common, how, hanyu, guangyun);
  // 康熙's main paragraph leaves the standard reading only for another reading in use today (樂
  // yuè, 還 huán): one that only 漢語大字典 records (垂 zhuì, 呆 bǎo) is no plain other reading.
  if (m.primary && m.sense.type === SenseType.kangxi && i > 0 && common.length)
    return common.includes(readings[i]) ? i : 0;
  return i;
}

function placeBy(
  m: Material,
  readings: string[],
  common: string[],
  how: Placed,
  hanyu: string[],
  guangyun: FanqieReading[],
): number {
  const r = m.reading;
  if (r?.exact && readings.length > 1) {
    // The source's main reading is the standard one (readings[0]: Unihan's kMandarin) unless
    // its 反切 plainly gives another (樂 五角切 yuè): whatever of the line names the standard
    // reading keeps it there (墨 莫北切 音默, 大 徒蓋切 音汏, 鳥 都了切 音蔦), and in 康熙 a
    // tone that differs alone does not move it (乎 戸吳切 under hū).
    if (m.primary && givesStandard(m, r, readings, hanyu)) return 0;
    // The 反切 decides among the headword's readings; a homophone (音X) or today's usage only
    // chooses among those it allows (盧各切 音洛 is 樂 lè: 洛 luò does not decide).
    const fits = readings.filter((s) => allows(r, s));
    const retoned = retonedReading(r, readings, common, hanyu, guangyun);
    if (retoned) {
      how.retoned = true;
      return readings.indexOf(retoned);
    }
    if (fits.length) {
      if (m.primary && fits[0] === readings[0]) return 0;
      const chosen =
        (r.like ?? []).find((s) => fits.includes(s)) ??
        fits.find((s) => common.includes(s)) ??
        fits[0];
      return readings.indexOf(chosen);
    }
    const heard = (r.heard ?? []).find((s) => readings.includes(s));
    if (heard) {
      how.heard = true;
      return readings.indexOf(heard);
    }
    // None of the headword's readings, nor the homophone's: where the source's reading cannot be
    // told, the sense stays with the source's main reading, on the first block.
    how.unsure = true;
    return 0;
  }
  if (r && readings.length > 1 && r.like) {
    // A homophone whose 反切 廣韻 does not let the rule read: its reading, if the headword has it.
    const fits = (s: string) => r.like!.includes(s) || allows(r, s);
    if (m.primary && fits(readings[0])) return 0;
    const like = (r.like ?? []).filter((s) => readings.includes(s));
    const named = like.find(fits);
    if (named) return readings.indexOf(named);
    const i = readings.findIndex(fits);
    if (i >= 0) return i;
    if (like.length) return readings.indexOf(like[0]);
  }
  const i = matchingBlock(m, readings);
  if (m.primary && i > 0 && common.length && !common.includes(readings[i])) return 0;
  return i;
}

/** Whether a main reading's 反切 or homophone gives the standard reading (see placeOf). */
function givesStandard(m: Material, r: Reading, readings: string[], hanyu: string[]): boolean {
  const standard = readings[0];
  if (!standard) return false;
  if (allows(r, standard) || r.like?.includes(standard) || r.heard?.includes(standard)) return true;
  if (m.sense.type !== SenseType.kangxi) return false;
  const { bare, tone } = splitTone(standard);
  // A 入聲 final went several ways (墨 莫北切 mò beside mèi, 白 旁陌切 音帛 bái beside bó: one word
  // read two ways): the initial and the tone decide.
  if (r.entering?.initials.includes(initialOf(bare)) && r.tones.includes(tone)) return true;
  // Otherwise a homophone that the 反切 allows and that names another syllable of the headword's
  // own says plainly which reading the paragraph is (盛 氏征切 音成 chéng, 單 市連切 音蟬 chán);
  // one that differs from the standard reading in its tone only does not (乎 戸吳切 音胡 hū).
  const named = (r.like ?? []).filter((s) => readings.includes(s) && s !== standard);
  if (named.some((s) => splitTone(s).bare !== bare)) return false;
  // A tone alone is an exception of the standard reading (乎 hū for 戸吳切), unless 漢語大字典 reads
  // the 反切's tone as a word of its own (舍 始夜切 shè beside shě).
  return (
    r.bare.has(bare) &&
    !hanyu.some((h) => splitTone(h).bare === bare && h !== standard && allows(r, h))
  );
}

function matchingBlock(m: Material, readings: string[]): number {
  if (!m.reading || readings.length < 2) return 0;
  const split = readings.map(splitTone);
  let i = split.findIndex((r) => m.reading!.bare.has(r.bare) && m.reading!.tones.includes(r.tone));
  if (i < 0) i = split.findIndex((r) => m.reading!.bare.has(r.bare));
  if (i < 0 && m.reading.bare.size === 0) {
    const byTone = split
      .map((r, k) => (m.reading!.tones.includes(r.tone) ? k : -1))
      .filter((k) => k >= 0);
    if (byTone.length === 1) i = byTone[0];
  }
  return i < 0 ? 0 : i;
}
