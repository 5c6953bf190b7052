// The order of the Dictionary rows, which is the order the page shows them in: completion
// proposals, the rows of a look-up and the results of a reverse look-up all come back in the
// order of the rows' keys. A student should meet the common and classical first: characters by
// how often the classical texts use them, then words the same way, rare and modern-only last.
import { type Entry, explainTexts, notDefinitions, SenseType } from './entry.js';
import type { Row } from './writer.js';

/**
 * Rows in reading order: characters before words; within each, by frequency (most first), then
 * shorter before longer, then the traditional spelling before the simplified one (樂 before 乐,
 * which fold to the same count: a look-up of either opens on the card that carries the classical
 * material), then code-unit order, so that the order is fixed for the same inputs.
 * `simplifiedOnly` tells the characters that only simplified text writes.
 */
export function readingOrder(
  rows: Row[],
  frequency: (headword: string) => number,
  simplifiedOnly: (char: string) => boolean = () => false,
): Row[] {
  return rows
    .map((row) => {
      const chars = [...row.character];
      return {
        row,
        length: chars.length,
        n: frequency(row.character),
        simplified: chars.filter(simplifiedOnly).length,
      };
    })
    .sort(
      (a, b) =>
        Number(a.length > 1) - Number(b.length > 1) ||
        b.n - a.n ||
        a.length - b.length ||
        a.simplified - b.simplified ||
        (a.row.character < b.row.character ? -1 : a.row.character > b.row.character ? 1 : 0),
    )
    .map(({ row }) => row);
}

const causative = new Set([...'殺使令致處']);
/** 同「X」, 與X同, 古文X, 俗X字: a form of X (a bare 同X only where a book says it: 同類 is a gloss). */
const variantPointer =
  /^(?:同「\p{Script=Han}」|(?:古文|籀文|俗)\p{Script=Han}字?|與「?\p{Script=Han}」?同)。?$/u;
const citedVariantPointer = /^同\p{Script=Han}。?$/u;

/** 說文's notes on the shape: 从X聲, 从X从Y, 象形, 讀若X, 凡X之屬皆从X, X亦聲, 省聲, 闕. */
const shapeNote = /^(?:[从從]|象|讀若|凡[^。]*之屬|闕|[^。]{0,3}(?:亦|省)?聲[。，]?$)/u;
/** A citation after the definition: a book or commentary quoted (《詩》曰：「…」, 〔疏〕…). */
const citation = /^(?:[《〈〔]|[^。「」]{0,6}[曰云][：:]?[「“])/u;

const citedFirst = /^(?:[《〈][^》〉]*[》〉][、，]?)+[：:]/;

/**
 * What of a definition says what the headword means: the books cited first and the definition,
 * without 說文's notes on the shape and the citations after it ("《說文》：憂也。从心秋聲。" is
 * "《說文》：憂也。"). The text itself when it has nothing else.
 */
export function definitionCore(text: string): string {
  const label = citedFirst.exec(text)?.[0] ?? '';
  const sentences = text.slice(label.length).match(/[^。]+。?/g) ?? [];
  return (
    label +
    sentences
      .filter(
        (x, i) => i === 0 || (/\p{Script=Han}/u.test(x) && !shapeNote.test(x) && !citation.test(x)),
      )
      .join('')
  );
}

/**
 * How directly a definition glosses its headword: 0 for a gloss of one or two characters ("死亡。",
 * "《爾雅》：大也。"), 1 for a short definition (up to eight characters, or an English sense whose
 * first gloss has up to three words), 2 for the rest. The books cited first, punctuation and 也
 * do not count.
 */
export function glossTier(text: string): number {
  const core = definitionCore(text).replace(citedFirst, '').replace(/也/g, '');
  const han = core.match(/\p{Script=Han}/gu);
  // A causative gloss says what is done to someone: 殺死 is "to kill", not "to die".
  if (han?.length === 2 && causative.has(han[0])) return 1;
  // A variant's pointer names another form of the term, not a word that means it (𣦸 "同「死」").
  if (variantPointer.test(core) || (citedFirst.test(text) && citedVariantPointer.test(core)))
    return 1;
  if (han) return han.length <= 2 ? 0 : han.length <= 8 ? 1 : 2;
  const words = text.split(' / ')[0].trim().split(/\s+/).filter(Boolean);
  return words.length > 0 && words.length <= 3 ? 1 : 2;
}

/**
 * Whether a definition, in the dictionary's own words (no book cited but a closing "見（…）"),
 * is only a naming formula of the headword with a subject of up to four characters: "天子死曰崩。",
 * "大阜曰陵。", "死喪曰變。", "…謂之H", "…稱為「H」". Such a definition says exactly what the
 * headword means, as a gloss does. A subject with 亦 (also called), 稱 or 謂 (a form of address:
 * "兄稱弟曰君") names a secondary use and does not count.
 */
export function isNamingFormula(headword: string, text: string): boolean {
  const m = namingFormula.exec(text);
  return m !== null && m[2] === headword && !/[亦稱謂]/.test(m[1]);
}
// One expression for every headword: building one per definition would cost minutes.
const namingFormula =
  /^(\p{Script=Han}{1,4})(?:曰|謂之|稱為)「?(.+?)」?。?(?:並?見（[^（）]*）。?)?$/u;

const sourceOf = (type: string | undefined) => {
  const t = (type ?? '').split('·')[0];
  return t === SenseType.shuowen ||
    t === SenseType.xuesheng ||
    t === SenseType.kangxi ||
    t === SenseType.english
    ? t
    : 'moe';
};

/**
 * The reverse look-up's rank of each definition text of an entry (the Explain rows are written
 * by rank, each rank in the order of the rows):
 *  0. the headword's own meaning, given as a gloss: a gloss of one or two characters that is the
 *     first sense a source (說文, 學生字典, 康熙, the Ministry) gives in the entry's first reading
 *     (歿 "死。", 丕 "大。"), or a naming formula (崩 "天子死曰崩。");
 *  1. the other glosses of one or two characters: a secondary sense (故 "死亡。");
 *  2. short definitions; 3. the rest.
 * A student who looks up 死 meets first the words that mean it, then the words that can also
 * mean it; frequency alone would open on 故 去 沒 盡 往, whose "死亡" is one sense among thirty.
 */
export function definitionRanks(headword: string, entry: Entry): Map<string, number> {
  const ranks = new Map<string, number>();
  const put = (text: string, rank: number) => {
    if (text && rank < (ranks.get(text) ?? Infinity)) ranks.set(text, rank);
  };
  (entry.blocks ?? []).forEach((block, at) => {
    const seen = new Map<string, number>();
    for (const group of block.content)
      for (const sense of group) {
        if (notDefinitions.has((sense.type ?? '').split('·')[0])) continue;
        const source = sourceOf(sense.type);
        seen.set(source, (seen.get(source) ?? 0) + 1);
        const first = at === 0 && seen.get(source) === 1 && source !== SenseType.english;
        const tier = glossTier(sense.explain);
        const naming = isNamingFormula(headword, sense.explain);
        put(sense.explain, naming || (first && tier === 0) ? 0 : tier + 1);
        for (const sub of sense.subcontent ?? [])
          if (!notDefinitions.has(sub.type ?? '')) put(sub.explain, glossTier(sub.explain) + 1);
      }
  });
  return ranks;
}

/** A definition text as the Explain table holds it: the index of its row, and the text. */
export interface Definition {
  row: number;
  text: string;
}

const han = /\p{Script=Han}/u;

/**
 * The Explain rows in the order of their keys. First the glosses (ranks 0 and 1) of characters,
 * then those of words, then the rest by rank; each rank in the order of the rows, each row's
 * definitions in the order of its document. A reader of the old texts who looks up 死 meets the
 * characters that mean it (崩 歿 殂, then 亡 卒, whose 死 is one sense among others) before 身亡
 * and 要死. A definition with notes on the shape or citations after its gloss ("《說文》：憂也。
 * 从心秋聲。") is ranked by its gloss and written twice: its gloss alone at that rank, so that 愁
 * comes early for 憂 but not for 心 or 秋, and the whole text last, where every word of it is
 * still found. Within a rank of glosses the rows' first definitions of that rank come before
 * their second ones, so that a row shows once in a first screen (殪: 《說文》：死也, then 死亡 and
 * 一矢而死曰殪 after the other rows' first); a definition counts as a second one only when it
 * shares a character with an earlier one of the row, as every pair that one term finds does (佳's
 * 美、好 after its 《說文》：善也 comes with the first ones: no term finds both); a definition that
 * repeats one of the row's own but for its numbering ("(1)殺死", "殺死") goes last.
 */
export function explainOrder(rows: Row[]): Definition[] {
  const ranked: (Definition & { rank: number; nth: number; group: number })[] = [];
  rows.forEach((r, row) => {
    const ranks = definitionRanks(r.character, r.entry);
    const word = [...r.character].length > 1;
    const seen = new Set<string>();
    // The characters of the row's glosses so far, by rank.
    const earlier: Set<string>[][] = [];
    const push = (text: string, rank: number) => {
      const key = withoutNumbering(text.replace(citedFirst, '').replace(/也/g, ''));
      if (seen.has(key)) rank = 3;
      seen.add(key);
      let nth = 0;
      if (rank <= 1) {
        const chars = new Set([...key].filter((ch) => han.test(ch)));
        const before = (earlier[rank] ??= []);
        // One that holds the headword itself (居喪曰憂) is found by the headword's own look-up,
        // which opens on the words that mean it: it stays after the row's first.
        nth = text.includes(r.character)
          ? before.length
          : before.filter((b) => [...chars].some((ch) => b.has(ch))).length;
        before.push(chars);
      }
      ranked.push({ row, text, rank, nth, group: rank > 1 ? 2 : Number(word) });
    };
    for (const text of explainTexts(r.entry)) {
      const rank = ranks.get(text) ?? 3;
      const core = definitionCore(text);
      if (core !== text && rank <= 1) {
        push(core, rank);
        ranked.push({ row, text, rank: 3, nth: 0, group: 2 });
      } else push(text, rank);
    }
  });
  // Stable: the order of the rows within a rank.
  ranked.sort((a, b) => a.group - b.group || a.rank - b.rank || a.nth - b.nth);
  return ranked.map(({ row, text }) => ({ row, text }));
}

/**
 * The rows with each row that only holds what another lacks (说 beside 說, 说话 beside 說話: what
 * the pass that shows each sense once left on it) after the last row of that other, which holds
 * the content: a look-up shows them in key order, and must open on the content. The frequency
 * order already puts most such pairs so; where the two spellings count apart it did not.
 * `contentOf` names the row a headword only completes. Returns the rows and how many moved.
 */
export function contentFirst(
  rows: Row[],
  contentOf: (headword: string) => string | undefined,
): { rows: Row[]; moved: number } {
  const last = new Map<string, number>();
  rows.forEach((r, i) => last.set(r.character, i));
  const waiting = new Map<string, Row[]>();
  const wait = (on: string, rs: Row[]) => waiting.set(on, [...(waiting.get(on) ?? []), ...rs]);
  const out: Row[] = [];
  let moved = 0;
  rows.forEach((r, i) => {
    const content = contentOf(r.character);
    const isLast = last.get(r.character) === i;
    if (content !== undefined && (last.get(content) ?? -1) > i) {
      moved++;
      // Whatever waited for this row now waits with it.
      wait(content, [r, ...(isLast ? (waiting.get(r.character) ?? []) : [])]);
      if (isLast) waiting.delete(r.character);
      return;
    }
    out.push(r);
    if (isLast && waiting.has(r.character)) {
      out.push(...waiting.get(r.character)!);
      waiting.delete(r.character);
    }
  });
  return { rows: out, moved };
}

/** A definition without sense numbers and punctuation: (1) １. ① 一、 (一). */
export function withoutNumbering(text: string): string {
  return text
    .replace(
      /[(（][0-9０-９一二三四五六七八九十]+[)）]|[0-9０-９]+[.．、]|[①-⑳]|^[一二三四五六七八九十]+、/gu,
      '',
    )
    .replace(/[\s。，、；：.,;:]/gu, '');
}
