// One look-up shows each sense once. The page shows a simplified row and its traditional row
// together (说 and 說, 说话 and 說話); the entries are built one by one, and a simplified one
// carries the material of its traditional form, so every shared sense would be read twice. This
// pass runs on the finished rows: the simplified row keeps only what the traditional row lacks
// (quotations from the books stored in simplified characters, words only written that way, the
// material of another traditional form it stands for: 发 keeps 髮's fà, which a look-up of 发
// does not show) and links to the traditional row, where everything else is read once.
import { type Block, type Entry, type Header, type Sense, SenseType } from './entry.js';
import type { Context } from './context.js';
import { guangyunReadings } from './fanqie.js';
import { type Conversion, pageConversion, shownTogether } from './lookup.js';
import { type MoeHeteronym, withGlyphMarks } from './moe.js';
import type { Row } from './writer.js';

export interface OnceOptions {
  /** A text folded to one script: English senses of the two rows differ only in it (说服, 說服). */
  fold: (text: string) => string;
  /** Character rows keep their header; a word row left with nothing keeps only its link. */
  isCharacter: (headword: string) => boolean;
  /** A character in its own right (an entry of the Ministry's dictionary) links to no other. */
  ownEntry: (headword: string) => boolean;
  /** A sense that stays on the row although its traditional row shows the same (ownSenses). */
  ownSense: OwnSense;
  /** The traditional forms of a character (Unihan's kTraditionalVariant). */
  traditionalForms: (c: string) => string[];
  conversion?: Conversion;
}

/** Whether a sense, in a block with that header, is the headword's own. */
export type OwnSense = (headword: string, sense: Sense, header: Header) => boolean;

export interface OnceStats {
  /** Simplified rows shown with their traditional row. */
  pairs: number;
  /** Senses taken off the simplified rows, and quotations taken off their quotation groups. */
  removed: number;
  quotations: number;
  /** Character rows left without a sense of their own: they say what they are the form of. */
  noted: number;
  /** Word rows left without a sense of their own: only their heading and link. */
  linkOnly: number;
  /** Senses that the traditional row shows too, kept as the simplified row's own. */
  own: number;
  /** Simplified rows that keep a link of their own, to a row their look-up does not show. */
  links: number;
}

/**
 * A sense as the two rows of a look-up compare it: its type, text, examples and sub-senses as
 * written, but for a label naming the other row's form ("說文·發" on 发 is 發's "說文") and the
 * script of an English sense's Chinese words.
 */
export function senseKey(s: Sense, other: string, fold: (t: string) => string): string {
  const [base, form] = (s.type ?? '').split('·');
  const type = form === other ? base : (s.type ?? '');
  const explain = base === SenseType.english ? fold(s.explain) : s.explain;
  return JSON.stringify([type, explain, s.examples ?? [], s.subcontent ?? []]);
}

/**
 * The traditional row a simplified one is shown with: its conversion, when that is a row of its
 * own that converts to itself (猛 and 勐 convert into each other: neither is the other's form).
 * The lists pair 鉅 with 钜 the wrong way round (钜 is 鉅's simplified form, and either look-up
 * shows both): there 钜 is the simplified row.
 */
export function traditionalOf(
  headword: string,
  has: (h: string) => boolean,
  traditionalForms: (c: string) => string[] = () => [],
  conversion: Conversion = pageConversion(),
): string | undefined {
  // Whether some character of a is a traditional form of b's character at its place.
  const older = (a: string, b: string) => {
    const bs = [...b];
    return [...a].some((c, i) => c !== bs[i] && traditionalForms(bs[i]).includes(c));
  };
  const t = conversion.toTraditional(headword);
  if (t !== headword && has(t) && conversion.toTraditional(t) === t && !older(headword, t))
    return t;
  const s = conversion.toSimplified(headword);
  if (s !== headword && has(s) && conversion.toTraditional(s) === headword && older(s, headword))
    return s;
  return undefined;
}

/** The rows with every sense that a simplified row shares with its traditional row left to the latter. */
export function showOnce(rows: Row[], options: OnceOptions): { rows: Row[]; stats: OnceStats } {
  const { fold } = options;
  const conversion = options.conversion ?? pageConversion();
  const byHeadword = new Map<string, Entry[]>();
  for (const r of rows)
    byHeadword.set(r.character, [...(byHeadword.get(r.character) ?? []), r.entry]);
  const has = (h: string) => byHeadword.has(h);
  const stats: OnceStats = {
    pairs: 0,
    removed: 0,
    quotations: 0,
    noted: 0,
    linkOnly: 0,
    own: 0,
    links: 0,
  };
  const out = rows.map((row) => {
    const t = traditionalOf(row.character, has, options.traditionalForms, conversion);
    if (!t) return row;
    stats.pairs++;
    const theirs = byHeadword
      .get(t)!
      .flatMap((e) => (e.blocks ?? []).flatMap((b) => b.content.flat()));
    const keys = new Set(theirs.map((s) => senseKey(s, t, fold)));
    const quoted = new Set(
      theirs.flatMap((s) => (s.type === SenseType.quotations ? (s.examples ?? []) : [])),
    );
    let lost = 0;
    let lines = 0;
    const keep =
      (header: Header) =>
      (s: Sense): Sense | undefined => {
        if (s.type === SenseType.quotations) {
          const examples = (s.examples ?? []).filter((x) => !quoted.has(x));
          lines += (s.examples?.length ?? 0) - examples.length;
          if (!examples.length) return undefined;
          return examples.length === s.examples?.length ? s : { ...s, examples };
        }
        if (!keys.has(senseKey(s, t, fold))) return s;
        if (options.ownSense(row.character, s, header)) {
          stats.own++;
          return s;
        }
        lost++;
        return undefined;
      };
    const before = row.entry.blocks ?? [];
    const blocks: Block[] = before
      .map((b) => ({
        header: b.header,
        content: b.content
          .map((g) => g.map(keep(b.header)).filter((s): s is Sense => s !== undefined))
          .filter((g) => g.length > 0),
      }))
      .filter((b) => b.content.length > 0);
    stats.removed += lost;
    stats.quotations += lines;
    if (!lost && !lines) return row;
    const entry: Entry = { ...row.entry, blocks };
    if (!blocks.length) {
      if (options.isCharacter(row.character) && before.length) {
        // The header is the character's own: radical, strokes, structure, variants.
        const header = (before.find((b) => b.header.character === row.character) ?? before[0])
          .header;
        const simplified = options.traditionalForms(row.character).includes(t);
        entry.blocks = [{ header, content: [[formNote(t, simplified)]] }];
        stats.noted++;
      } else {
        delete entry.blocks;
        stats.linkOnly++;
      }
    }
    // The link leads to T, unless S has one of its own that T lacks: 复姓 keeps 见 復姓, the
    // Ministry's spelling, which the look-up of 复姓 (复姓, 複姓) does not show.
    const own = row.entry.link;
    if (own && own !== t && !byHeadword.get(t)!.some((e) => e.link === own)) stats.links++;
    else if (!options.ownEntry(row.character)) entry.link = t;
    return { character: row.character, entry: ordered(entry) };
  });
  return { rows: out, stats };
}

/**
 * What a character left without a sense of its own is, in the row's script: 「樂」的简化字, or
 * for a form the conversion pairs with another that is not its traditional form, 同「臥」.
 */
export function formNote(traditional: string, simplified: boolean): Sense {
  return {
    type: SenseType.unihan,
    explain: simplified ? `「${traditional}」的简化字。` : `同「${traditional}」。`,
  };
}

/**
 * Senses a simplified row keeps although its traditional row shows the same text: the Ministry's
 * entry of its title, which is never cut (斗 and 鬥 both say 二一四部首之一), and the 廣韻 reading
 * that 廣韻 records for the character itself (一 and 壹 are both 於悉切), which is its own fact as
 * its header is.
 */
export function ownSenses(
  moe: Map<string, MoeHeteronym[]>,
  guangyun: (c: string) => string[],
): OwnSense {
  const ministry = ministrySenses(moe);
  return (headword, sense, header) =>
    ministry(headword, sense) ||
    (sense.type === SenseType.guangyun &&
      header.character === headword &&
      sense.explain.split('；').every((text) => guangyun(headword).includes(text)));
}

/** Whether a sense is one of the Ministry's entry of the headword, as the rows write it (〓 for a code). */
export function ministrySenses(
  entries: Map<string, MoeHeteronym[]>,
): (headword: string, sense: Sense) => boolean {
  const text = (s: Sense) => JSON.stringify([s.type ?? '', s.explain, s.examples ?? []]);
  const cache = new Map<string, Set<string>>();
  return (headword, sense) => {
    let texts = cache.get(headword);
    if (!texts) {
      const senses = (entries.get(headword) ?? []).flatMap((h) => h.senses);
      cache.set(headword, (texts = new Set(senses.map((s) => withGlyphMarks(text(s))))));
    }
    return texts.has(text(sense));
  };
}

/** The document's keys in the order the builder writes them. */
function ordered(e: Entry): Entry {
  const { blocks, prefix, related, link } = e;
  return {
    ...(blocks ? { blocks } : {}),
    ...(prefix ? { prefix } : {}),
    ...(related ? { related } : {}),
    ...(link ? { link } : {}),
  };
}

export interface TwiceCount {
  /** Senses a simplified row and its traditional row both show: what showOnce leaves at 0. */
  paired: number;
  /** Not counted there: senses that are the simplified row's own (ownSenses). */
  own: number;
  /**
   * Senses shown again by design, by pair of headwords: the look-up of the second shows the first
   * beside it, but the look-up of the first does not show the second, so the first keeps what it
   * has (复 keeps 復's material: the look-up of 复 shows 複; 一个 converts to 壹個).
   */
  byDesign: Map<string, number>;
  /** Other rows each look-up shows with the other (猛 and 勐, which convert into each other). */
  other: Map<string, number>;
}

/**
 * Senses shown twice in one look-up: for the look-up of every headword, the rows it shows (the
 * headword, its simplified and its traditional form), each pair of them counted once. A
 * quotation line counts as a sense.
 */
export function shownTwice(
  rows: Row[],
  options: Pick<OnceOptions, 'fold' | 'ownSense' | 'traditionalForms' | 'conversion'>,
): TwiceCount {
  const { fold, ownSense, traditionalForms } = options;
  const conversion = options.conversion ?? pageConversion();
  const byHeadword = new Map<string, Entry[]>();
  for (const r of rows)
    byHeadword.set(r.character, [...(byHeadword.get(r.character) ?? []), r.entry]);
  const has = (h: string) => byHeadword.has(h);
  const partner = (h: string) => traditionalOf(h, has, traditionalForms, conversion);
  const blocks = (h: string) => byHeadword.get(h)!.flatMap((e) => e.blocks ?? []);
  const shows = (x: string, y: string) => shownTogether(x, conversion).includes(y);
  const count: TwiceCount = { paired: 0, own: 0, byDesign: new Map(), other: new Map() };
  const seen = new Set<string>();
  for (const w of byHeadword.keys()) {
    const shown = shownTogether(w, conversion).filter(has);
    for (let i = 0; i < shown.length; i++)
      for (let j = i + 1; j < shown.length; j++) {
        // The simplified row first; else the one whose look-up does not show the other.
        let [a, b] = [shown[i], shown[j]].sort();
        const both = `${a}/${b}`;
        if (seen.has(both)) continue;
        seen.add(both);
        if (partner(b) === a || (partner(a) !== b && shows(a, b) && !shows(b, a))) [a, b] = [b, a];
        const theirs = blocks(b).flatMap((x) => x.content.flat());
        const keys = new Set(theirs.map((s) => senseKey(s, b, fold)));
        const examples = new Set(
          theirs.flatMap((s) => (s.type === SenseType.quotations ? (s.examples ?? []) : [])),
        );
        let n = 0;
        let own = 0;
        for (const block of blocks(a))
          for (const s of block.content.flat())
            if (s.type === SenseType.quotations)
              n += (s.examples ?? []).filter((x) => examples.has(x)).length;
            else if (keys.has(senseKey(s, b, fold))) {
              n++;
              if (ownSense(a, s, block.header)) own++;
            }
        if (!n) continue;
        const pair = `${a}/${b}`;
        if (partner(a) === b) {
          count.paired += n - own;
          count.own += own;
        } else if (shows(b, a) && !shows(a, b)) count.byDesign.set(pair, n);
        else count.other.set(pair, n);
      }
  }
  return count;
}

/** What showOnce and shownTwice read of the sources: folding, own senses, traditional forms. */
export function lookupPairs(
  ctx: Pick<Context, 'fold' | 'moe' | 'unihan'>,
): Pick<OnceOptions, 'fold' | 'ownSense' | 'traditionalForms'> {
  const readingsOf = (c: string) => ctx.unihan.get(c)?.readings ?? [];
  const variantsOf = (c: string) => ctx.unihan.get(c)?.equivalents ?? [];
  const guangyun = new Map<string, string[]>();
  return {
    fold: ctx.fold,
    ownSense: ownSenses(ctx.moe.entries, (c) => {
      let texts = guangyun.get(c);
      if (!texts)
        guangyun.set(c, (texts = guangyunReadings(c, readingsOf, variantsOf).map((g) => g.text)));
      return texts;
    }),
    traditionalForms: (c) => ctx.unihan.get(c)?.traditional ?? [],
  };
}
