// The `prefix` and `related` chips of a character: the words that begin and that end with it,
// those of the classics first (by how often the eight texts use them), then the Ministry's words,
// then shorter before longer.
import type { CedictEntry } from './cedict.js';

export interface ChipSource {
  /** Every word headword. */
  words: string[];
  cedict: CedictEntry[];
  moeWords: Set<string>;
  isCharacter: (c: string) => boolean;
  occurrences: Map<string, number>;
  fold: (text: string) => string;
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
  const rank = (w: string) => src.occurrences.get(src.fold(w)) ?? 0;
  const order = (a: string, b: string) =>
    rank(b) - rank(a) ||
    Number(src.moeWords.has(b)) - Number(src.moeWords.has(a)) ||
    [...a].length - [...b].length ||
    (a < b ? -1 : a > b ? 1 : 0);
  const simplifiedOnly = new Set<string>();
  for (const [t, s] of counterpart) {
    const sc = [...s];
    [...t].forEach((ch, i) => {
      if (sc[i] && sc[i] !== ch) simplifiedOnly.add(sc[i]);
    });
  }
  // One spelling per word, in the character's own script: 說 lists 說話, 说 lists 说话, and 行
  // (alike in both) lists 行车 and the traditional words that have no simplified spelling.
  const spelt = (c: string, list: string[]) => {
    if (src.fold(c) !== c || simplifiedOnly.has(c)) return list;
    const simplified = new Set(list.filter((w) => simplifiedForms.has(w)));
    return list.filter(
      (w) => simplified.has(w) || !simplified.has(counterpart.get(w) ?? src.fold(w)),
    );
  };
  const pick = (map: Map<string, string[]>, c: string) =>
    [...new Set(spelt(c, map.get(c) ?? []))].sort(order);
  return { prefixOf: (c) => pick(starts, c), relatedOf: (c) => pick(ends, c) };
}
