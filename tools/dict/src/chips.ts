// The `prefix` and `related` chips of a character: the words that begin and that end with it,
// those of the classics first (by how often the eight texts use them), then by how often the
// quotations of the classical dictionaries use them, then the Ministry's words, then shorter before
// longer.
import type { CedictEntry } from './cedict.js';
import type { Loaded } from './load.js';

export interface ChipSource {
  /** Every word headword. */
  words: string[];
  cedict: CedictEntry[];
  moeWords: Set<string>;
  isCharacter: (c: string) => boolean;
  occurrences: Map<string, number>;
  /**
   * Occurrences of each folded word, and of what is left of it without its first or last
   * character, in the classical dictionaries' text and the eight texts (wordFrequency).
   */
  frequency: Map<string, number>;
  /** How often each folded word of `frequency` ends a phrase there (wordFrequency's `closed`). */
  closed: Map<string, number>;
  fold: (text: string) => string;
}

/**
 * The text of the classical dictionaries: the definitions and quotations of 說文, 學生字典 and 康熙,
 * and the quotations of the Ministry's dictionary (those naming their book, 《…》). Counting words
 * in it ranks the words that the eight texts do not use (不朽 is in 《左傳》, not among them).
 */
export function* dictionaryText(loaded: Pick<Loaded, 'shuowen' | 'xuesheng' | 'kangxi' | 'moe'>) {
  for (const index of [loaded.shuowen, loaded.xuesheng.senses, loaded.kangxi])
    for (const list of index.values())
      for (const m of list) {
        yield m.sense.explain;
        yield* m.sense.examples ?? [];
      }
  for (const heteronyms of loaded.moe.entries.values())
    for (const h of heteronyms)
      for (const s of h.senses) for (const x of s.examples ?? []) if (x.includes('》')) yield x;
}

/** Longest string counted: longer phrases are ranked among themselves by the other keys. */
const maxLength = 4;

/**
 * What may follow a phrase that ends: punctuation and the particles that close a clause or mark
 * what stands before them as a whole (之, 者, 而). A word of its own is mostly met before one of
 * them (四十而不惑。死而不朽), a construction before what it takes (不能 + a verb). Not the colon:
 * it follows a verb of saying (子曰：).
 */
const closers = new Set(
  [...'，。；！？、」』”’）》〉…也矣乎哉焉者之與歟而兮耳爾已'].map((c) => c.codePointAt(0)!),
);

/**
 * How often each folded string of `words` (1 to 4 characters) occurs in `texts`; in `closed`, if
 * given, how often it ends a phrase (at the end of a text or before one of `closers`).
 */
export function wordFrequency(
  texts: Iterable<string>,
  words: Iterable<string>,
  fold: (text: string) => string,
  closed?: Map<string, number>,
): Map<string, number> {
  // A trie over code points: millions of lookups of short strings cost more than walking numbers.
  interface Node {
    next?: Map<number, Node>;
    word?: string;
    n: number;
    closed: number;
  }
  const root: Node = { n: 0, closed: 0 };
  for (const w of words) {
    const folded = fold(w);
    const cps = [...folded];
    if (!cps.length || cps.length > maxLength) continue;
    let node = root;
    for (const ch of cps) {
      const cp = ch.codePointAt(0)!;
      node.next ??= new Map();
      let child = node.next.get(cp);
      if (!child) node.next.set(cp, (child = { n: 0, closed: 0 }));
      node = child;
    }
    node.word = folded;
  }
  for (const text of texts) {
    const cps: number[] = [];
    for (const ch of fold(text)) cps.push(ch.codePointAt(0)!);
    for (let i = 0; i < cps.length; i++) {
      let node: Node | undefined = root;
      for (let j = i; j < cps.length && j < i + maxLength; j++) {
        node = node.next?.get(cps[j]);
        if (!node) break;
        if (node.word !== undefined) {
          node.n++;
          if (j + 1 === cps.length || closers.has(cps[j + 1])) node.closed++;
        }
      }
    }
  }
  const counts = new Map<string, number>();
  const collect = (node: Node) => {
    if (node.word !== undefined && node.n) counts.set(node.word, node.n);
    if (node.word !== undefined && node.closed) closed?.set(node.word, node.closed);
    for (const child of node.next?.values() ?? []) collect(child);
  };
  collect(root);
  return counts;
}

/** A word and what is left of it without the headword: 不朽 → 朽, 不可以 → 可以. */
export function withRests(words: string[]): string[] {
  const out = new Set<string>(words);
  for (const w of words) {
    const cps = [...w];
    if (cps.length < 2) continue;
    out.add(cps.slice(1).join(''));
    out.add(cps.slice(0, -1).join(''));
  }
  return [...out];
}

/**
 * The lower bound of the Wilson score interval (95 %) of the share k/n: near k/n when n is
 * large, well below it when n is small.
 */
export function shareLowerBound(k: number, n: number): number {
  if (n <= 0) return 0;
  const z = 1.96;
  const p = Math.min(k, n) / n;
  const z2 = z * z;
  return (p + z2 / (2 * n) - z * Math.sqrt((p * (1 - p)) / n + z2 / (4 * n * n))) / (1 + z2 / n);
}

/**
 * A word the eight texts use fewer times than this may be a chance sequence (也門 0, 梔子 1, 獅子
 * 2: "…也。門…", a line of 唐詩): it does not count as a word of the classics.
 */
const minClassicUses = 3;

type Order = (a: string, b: string) => number;

/** Two orders of the same words taken in turn, each word once, where it first comes. */
export function alternate(a: string[], b: string[]): string[] {
  const out = new Set<string>();
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    if (i < a.length) out.add(a[i]);
    if (i < b.length) out.add(b[i]);
  }
  return [...out];
}

export function chipIndex(src: ChipSource): {
  prefixOf: (c: string) => string[];
  relatedOf: (c: string) => string[];
} {
  const simplifiedForms = new Set<string>();
  const counterpart = new Map<string, string>(); // traditional spelling → simplified spelling
  for (const e of src.cedict) {
    simplifiedForms.add(e.simplified);
    if (e.traditional !== e.simplified) counterpart.set(e.traditional, e.simplified);
  }
  const starts = new Map<string, string[]>();
  const ends = new Map<string, string[]>();
  const add = (map: Map<string, string[]>, key: string, w: string) => {
    const list = map.get(key);
    if (list) list.push(w);
    else map.set(key, [w]);
  };
  for (const w of src.words) {
    const cps = [...w];
    if (cps.length < 2) continue;
    const [first, last] = [cps[0], cps[cps.length - 1]];
    if (src.isCharacter(first)) add(starts, first, w);
    if (src.isCharacter(last) && last !== first) add(ends, last, w);
  }
  // A word of the classics first (used at least minClassicUses times), names and borrowed words
  // of today last; two characters before longer phrases built on them. Two orders, taken in turn:
  // the words that account for most of the occurrences of their other part, weighed the second
  // time by how often the classics use them (the square root, up to 100 uses), so that 不惑 and
  // 不朽 (a word of their own, rare) and 不能 不可 不知 (common, mostly taking a verb) all come
  // early, and 弟子 (27 uses) before 獅子 (2, its 獅 bound to 子). In each order: the
  // words that account for most of the occurrences of their other part (不肖 for 肖, where 不為
  // is a small share of 為), so that a word outranks a chance sequence of common words. The share
  // is taken at the lower bound of its 95 % interval: a word met twice, both times beside a rare
  // character, has shown little. Beside that share, the share of its occurrences that end a
  // phrase, taken the same way, weighs as much: a word of its own stands as a whole (四十而不惑,
  // 死而不朽), though 惑 and 朽 are common without 不, where 不能 and 不可 mostly take a verb.
  // Names and borrowed words of today (也門 Yemen, 鳩山由紀夫, 卡其 khaki): every CC-CEDICT entry of
  // the word is a proper noun (its pinyin capitalised) or a loanword.
  const modernName = new Map<string, boolean>();
  for (const e of src.cedict) {
    const name =
      /^[A-Z]/.test(e.pinyin) || e.senses.some((x) => /loanword|transliteration/i.test(x));
    for (const w of new Set([e.traditional, e.simplified]))
      modernName.set(w, (modernName.get(w) ?? true) && name);
  }
  interface Stats {
    classic: number;
    name: number;
    long: number;
    weighted: number;
    count: number;
    moe: number;
    length: number;
    afterFirst: number;
    beforeLast: number;
  }
  const stats = new Map<string, Stats>();
  const count = (w: string) => src.frequency.get(src.fold(w)) ?? 0;
  const of = (w: string): Stats => {
    let st = stats.get(w);
    if (!st) {
      const cps = [...w];
      const n = count(w);
      const share = (rest: string) => shareLowerBound(n, count(rest));
      const whole = shareLowerBound(src.closed.get(src.fold(w)) ?? 0, n);
      const used = src.occurrences.get(src.fold(w)) ?? 0;
      st = {
        classic: Number(used >= minClassicUses),
        name: Number(used < minClassicUses && (modernName.get(w) ?? false)),
        long: Number(cps.length > 2),
        weighted: Math.sqrt(Math.min(used, 100)),
        count: n,
        moe: Number(src.moeWords.has(w)),
        length: cps.length,
        afterFirst: (share(cps.slice(1).join('')) + whole) / 2,
        beforeLast: (share(cps.slice(0, -1).join('')) + whole) / 2,
      };
      stats.set(w, st);
    }
    return st;
  };
  const order =
    (salience: 'afterFirst' | 'beforeLast', used: boolean) => (a: string, b: string) => {
      const x = of(a);
      const y = of(b);
      const weight = (s: Stats) => s[salience] * (used ? s.weighted : 1);
      return (
        y.classic - x.classic ||
        x.name - y.name ||
        x.long - y.long ||
        weight(y) - weight(x) ||
        y.count - x.count ||
        y.moe - x.moe ||
        x.length - y.length ||
        (a < b ? -1 : a > b ? 1 : 0)
      );
    };
  const afterFirst = [order('afterFirst', false), order('afterFirst', true)] as const;
  const beforeLast = [order('beforeLast', false), order('beforeLast', true)] as const;
  const simplifiedOnly = new Set<string>();
  for (const [t, s] of counterpart) {
    const sc = [...s];
    [...t].forEach((ch, i) => {
      if (sc[i] && sc[i] !== ch) simplifiedOnly.add(sc[i]);
    });
  }
  // Chips in the row's script, each word once. A character that simplified text writes for
  // another (说, 乐, 干, 后) lists simplified spellings (说话, 干将), never their traditional
  // spellings (干將); every other character (說, 行, 不) traditional ones (行車, 人間, 說話), never a
  // spelling that only simplified text uses (行车, 人间).
  const traditionalForms = new Set<string>();
  for (const e of src.cedict) traditionalForms.add(e.traditional);
  const simplifiedSpelling = (w: string) =>
    simplifiedForms.has(w) && !traditionalForms.has(w) && !src.moeWords.has(w);
  const traditionalSpelling = (w: string) => counterpart.has(w) && !simplifiedForms.has(w);
  const spelt = (c: string, list: string[]) =>
    list.filter((w) => (simplifiedOnly.has(c) ? !traditionalSpelling(w) : !simplifiedSpelling(w)));
  // One word in two spellings (卷髮 卷发, 注銷 注销) is listed once, in the row's script.
  const spellings = (c: string, list: string[]) => {
    const all = new Set(list);
    const simplifiedRow = simplifiedOnly.has(c);
    return list.filter((w) => {
      const s = counterpart.get(w);
      // A spelling that is also a word of the row's own script (于今 beside 於今) stays.
      if (simplifiedRow) return !(s && all.has(s) && !simplifiedForms.has(w));
      return !(
        (traditionalOf.get(w) ?? []).some((t) => t !== w && all.has(t)) &&
        !traditionalForms.has(w) &&
        !src.moeWords.has(w)
      );
    });
  };
  const traditionalOf = new Map<string, string[]>();
  for (const [t, s] of counterpart) traditionalOf.set(s, [...(traditionalOf.get(s) ?? []), t]);
  const pick = (map: Map<string, string[]>, c: string, by: readonly [Order, Order]) => {
    const words = spellings(c, [...new Set(spelt(c, map.get(c) ?? []))]);
    return alternate(words.slice().sort(by[0]), words.sort(by[1]));
  };
  return {
    prefixOf: (c) => pick(starts, c, afterFirst),
    relatedOf: (c) => pick(ends, c, beforeLast),
  };
}
