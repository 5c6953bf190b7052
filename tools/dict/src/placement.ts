// Where the material of a character goes among its readings: each classical sense under the block
// of the reading its 反切, homophone or reading line gives, and the reading of a character that no
// reading field gives, as 康熙 reads it.
import type { Context } from './context.js';
import { type Block, type Header, type Sense, SenseType } from './entry.js';
import type { Material, Reading } from './material.js';
import { allows, type FanqieReading, initialOf } from './fanqie.js';
import { markSyllable, splitTone } from './pinyin.js';
import { moeReading } from './moe.js';

const classicalTypes = new Set<string>([SenseType.shuowen, SenseType.xuesheng, SenseType.kangxi]);
export const isClassical = (s: Sense) => classicalTypes.has((s.type ?? '').split('·')[0]);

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
  /**
   * Main paragraphs' senses kept on the standard reading as its word's: the Ministry reads the
   * 反切's reading as the same word's, or another rhyme book of the line spells the standard one.
   */
  kept: number;
  /** Clauses placed because a source quotes them under a reading of the character. */
  quotedBySource: number;
  /** Clauses that a word around the character would have placed, left out: [why, count]. */
  quotationsLeft: Map<string, number>;
}

export const unlabelled = (reading: string) => reading.replace(/（[^）]*）/g, '').trim();

/** How placeOf chose a block, when not by the 反切 alone. */
export interface Placed {
  unsure: boolean;
  heard: boolean;
  retoned: boolean;
  /** A main paragraph kept on the standard reading as the same word (see placeOf). */
  kept?: boolean;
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
  kept: 0,
  quotedBySource: 0,
  quotationsLeft: new Map(),
});

/** The blocks of one written form: one per reading, in the order the readings were found. */
export class FormBlocks {
  readonly readings: string[] = [];
  readonly blocks: Block[] = [];
  /** The block of 康熙's main reading paragraph: the entry opens on it. */
  main?: Block;
  /**
   * Senses placed for want of a reading (a 反切 that gives none of the headword's readings, a sense
   * without any): their block is no source's word on their reading, so their quotations place
   * nothing else.
   */
  readonly guessed = new WeakSet<Sense>();
  constructor(
    private readonly header: (pronunciation: string) => Header,
    readings: string[],
    readonly common: string[],
    private readonly stats?: PlacementStats,
    readonly hanyu: string[] = [],
    /** What the form's 廣韻 反切 spell. */
    readonly guangyun: FanqieReading[] = [],
    /** Readings the Ministry gives only as another reading of the standard one's word. */
    readonly sameWord: string[] = [],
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
  /** Places a sense of the material (a copy of its own, typed for the row) and adds it. */
  add(
    m: Material,
    sense: Sense,
    readingOf: (c: string) => string | undefined,
    within?: Set<string>,
  ): void {
    const how: Placed = { unsure: false, heard: false, retoned: false };
    this.place(m, readingOf, within, how).content.push([sense]);
    if (how.unsure) this.guessed.add(sense);
  }
  place(
    m: Material,
    readingOf: (c: string) => string | undefined,
    within?: Set<string>,
    how: Placed = { unsure: false, heard: false, retoned: false },
  ): Block {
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
    const block = byWord
      ? this.blocks[at[readings.indexOf(r)]]
      : this.blocks[
          at[placeOf(m, readings, this.common, how, this.hanyu, this.guangyun, this.sameWord)]
        ];
    // The entry opens on the main paragraph's reading; one that gives none, only the word it is
    // the same as (嫩: 《字彙》與媆同, under 媆's ruǎn), says nothing of the headword's own.
    if (!this.main && m.primary && m.sense.type === SenseType.kangxi && !byWord) this.main = block;
    const st = this.stats;
    if (st && m.reading?.exact && m.sense.type === SenseType.kangxi) {
      st.fanqie++;
      if (how.heard) st.heard++;
      if (how.retoned) st.retoned++;
      if (how.kept) st.kept++;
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

/**
 * A simplified character that stands for several traditional ones (后: 后, 後). Unihan also lists
 * 义 and 丢 among their own traditional forms; only a character that the old books know in its
 * own right has material of its own to keep apart.
 */
export function standsForSeveral(ctx: Context, c: string): boolean {
  return !!ctx.unihan.get(c)?.several && (ctx.shuowen.has(c) || ctx.xuesheng.senses.has(c));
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
 * A syllable whose tone went its own way: when neither 漢語大字典, the Ministry nor running text
 * gives a reading the 反切 allows, and 漢語大字典 gives the same syllable in one other tone, that
 * is how the 反切 is read (於 央居切 is yú; the yū of today's dictionaries is a surname).
 */
export function retonedReading(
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
  sameWord: string[] = [],
): number {
  const i = placeBy(m, readings, common, how, hanyu, guangyun);
  if (!m.primary || m.sense.type !== SenseType.kangxi || i === 0) return i;
  // A reading the Ministry gives only as the standard one's （又音）, （讀音） or （語音） is the same
  // word read another way (畝 莫厚切 mǒu beside mǔ, 車 九魚切 jū beside chē): not another reading.
  if (sameWord.includes(readings[i])) {
    how.kept = true;
    return 0;
  }
  // 康熙's main paragraph leaves the standard reading only for another reading in use today (樂
  // yuè, 還 huán): one that only 漢語大字典 records (垂 zhuì, 呆 bǎo) is no plain other reading.
  if (common.length) return common.includes(readings[i]) ? i : 0;
  return i;
}

/**
 * The readings a character's Ministry entries give only with a label (（又音）, （讀音）, （語音）)
 * while they give its standard reading too: the standard reading's word, read another way. Empty
 * when the Ministry does not give the standard reading.
 */
export function sameWordReadings(pinyins: string[], standard: string | undefined): string[] {
  const reading = moeReading;
  const all = pinyins.map(reading);
  if (!standard || !all.includes(standard)) return [];
  const plain = new Set(pinyins.filter((p) => !/（/.test(p)).map(reading));
  return [...new Set(pinyins.filter((p) => /（/.test(p)).map(reading))].filter(
    (r) => r && r !== standard && !plain.has(r),
  );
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
    if (m.primary && givesStandard(m, r, readings, hanyu)) {
      if (!allows(r, readings[0]) && byOtherBook(r, readings[0])) how.kept = true;
      return 0;
    }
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
  // No reading, or one that names none of the blocks: the first block, for want of another.
  if (i < 0) {
    how.unsure = true;
    return 0;
  }
  if (m.primary && i > 0 && common.length && !common.includes(readings[i])) return 0;
  return i;
}

/** Whether another 反切 of the reading line gives the reading. */
export const byOtherBook = (r: Reading, reading: string) =>
  !!r.also?.some((a) => allows({ ...a, exact: true }, reading));

/** Whether a main reading's 反切 or homophone gives the standard reading (see placeOf). */
function givesStandard(m: Material, r: Reading, readings: string[], hanyu: string[]): boolean {
  const standard = readings[0];
  if (!standard) return false;
  if (allows(r, standard) || r.like?.includes(standard) || r.heard?.includes(standard)) return true;
  // Two rhyme books spell the word apart, one of them the standard reading: the same word (與
  // 黨與: 《廣韻》 弋諸切, 《正韻》 弋渚切, 演女切, yǔ).
  if (byOtherBook(r, standard)) return true;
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

/** The block whose reading the source's reading names, -1 for none. */
function matchingBlock(m: Material, readings: string[]): number {
  if (readings.length < 2) return 0;
  if (!m.reading) return -1;
  const split = readings.map(splitTone);
  let i = split.findIndex((r) => m.reading!.bare.has(r.bare) && m.reading!.tones.includes(r.tone));
  if (i < 0) i = split.findIndex((r) => m.reading!.bare.has(r.bare));
  if (i < 0 && m.reading.bare.size === 0) {
    const byTone = split
      .map((r, k) => (m.reading!.tones.includes(r.tone) ? k : -1))
      .filter((k) => k >= 0);
    if (byTone.length === 1) i = byTone[0];
  }
  return i;
}
