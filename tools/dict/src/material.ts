// Classical material for one headword, before it is placed into the blocks of an entry.
import type { Sense } from './entry.js';

/** A reading as a classical source gives it: toneless pinyin candidates and the allowed tones. */
export interface Reading {
  bare: Set<string>;
  tones: number[];
  /** Readings of the homophone a source names (音X) that the reading allows, likeliest first. */
  like?: string[];
  /** Bare and tones are exact, from the Middle Chinese categories of a 反切. */
  exact?: boolean;
  /**
   * Readings of a homophone that the 反切 does not allow: they say the reading only when the 反切
   * allows none of the headword's (a 集韻 反切 that 廣韻's categories misread, a reading the rule
   * cannot spell).
   */
  heard?: string[];
  /**
   * What the other 反切 of the same reading line allow (《廣韻》：弋諸切；《正韻》：弋渚切；《集韻》、
   * 《韻會》：演女切 for 與 黨與): two rhyme books that spell the word apart.
   */
  also?: { bare: Set<string>; tones: number[] }[];
  /** A 入聲 反切: the modern initials it allows (see FanqieReading). */
  entering?: { initials: string[] };
}

export interface Material {
  reading?: Reading;
  /** From the source's first reading of the headword, its main one in the source's time. */
  primary?: boolean;
  sense: Sense;
  /** The source's line that gives the reading (學生字典's "-試夜切(Shih)去聲"). */
  line?: string;
}

export type MaterialIndex = Map<string, Material[]>;

export function push<K, V>(map: Map<K, V[]>, key: K, value: V): void {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}

/**
 * Private-use characters: glyphs of a source's own font, which no source maps to a character.
 * They show as 〓, the mark of a glyph that cannot be set.
 */
const privateUse = /[\u{e000}-\u{f8ff}\u{f0000}-\u{10ffff}]/gu;
export const markPrivateUse = (text: string) => text.replace(privateUse, '〓');

/** Source text as plain text: markup dropped, glyph descriptions the font cannot show as 〓. */
export function plainText(text: string): string {
  return markPrivateUse(text)
    .replace(/<[^>]*>/g, '')
    .replace(/\+KAGE\+.*?\+\+/g, '〓')
    .replace(/\s+/g, ' ')
    .trim();
}
