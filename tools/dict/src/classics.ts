// Short attested lines from the classical texts of chinese-poetry, indexed by character, so that a
// character entry can quote "《論語·學而》：學而時習之".
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

export const classicFiles = [
  'lunyu.json',
  'mengzi.json',
  'daxue.json',
  'zhongyong.json',
  'shijing.json',
  'chuci.json',
  'guwenguanzhi.json',
  'tangshisanbaishou.json',
];

export interface Passage {
  book: number; // index into classicFiles, so that books can be spread out
  source: string; // 《論語·學而》
  text: string;
}

type Json = unknown;
const obj = (v: Json) => v as Record<string, Json>;
const arr = (v: Json) => (Array.isArray(v) ? v : []) as Json[];
const strs = (v: Json) => arr(v).filter((x): x is string => typeof x === 'string');

function passages(dir: string): Passage[] {
  const out: Passage[] = [];
  const load = (f: string) => JSON.parse(readFileSync(join(dir, f), 'utf8')) as Json;
  const add = (book: number, source: string, paragraphs: string[]) => {
    for (const text of paragraphs) out.push({ book, source, text });
  };
  const chapter = (c: Json) => String(obj(c).chapter ?? '').replace(/篇$/, '');
  for (const c of arr(load('lunyu.json')))
    add(0, `《論語·${chapter(c)}》`, strs(obj(c).paragraphs));
  for (const c of arr(load('mengzi.json')))
    add(1, `《孟子·${chapter(c)}》`, strs(obj(c).paragraphs));
  add(2, '《大學》', strs(obj(load('daxue.json')).paragraphs));
  add(3, '《中庸》', strs(obj(load('zhongyong.json')).paragraphs));
  for (const p of arr(load('shijing.json')))
    add(4, `《詩經·${obj(p).section ?? obj(p).chapter}·${obj(p).title}》`, strs(obj(p).content));
  for (const p of arr(load('chuci.json'))) add(5, `《楚辭·${obj(p).title}》`, strs(obj(p).content));
  for (const vol of arr(obj(load('guwenguanzhi.json')).content))
    for (const p of arr(obj(vol).content))
      add(6, `《古文觀止·${chapter(p)}》`, strs(obj(p).paragraphs));
  for (const kind of arr(obj(load('tangshisanbaishou.json')).content))
    for (const p of arr(obj(kind).content))
      add(7, `《唐詩三百首·${chapter(p)}》`, strs(obj(p).paragraphs));
  return out;
}

/**
 * A paragraph without the editors' notes of 古文觀止 and 唐詩三百首 ("(不知老之將至 一作：曾不知老之將至)",
 * "(李斯)"): a note left open at the paragraph's end, or closed at the start of the next, is cut off
 * with the text beside it, so that no clause ends or begins inside a note.
 */
export function withoutNotes(text: string): string {
  let t = text;
  for (let last = ''; last !== t;) {
    last = t;
    t = t.replace(/[(（][^()（）]*[)）]/g, '');
  }
  return t.replace(/^[^()（）]*[)）]/, '').replace(/[(（][^()（）]*$/, '');
}

/** Clauses of 4 to 16 characters, without quotation marks or closing punctuation. */
export function clauses(text: string): string[] {
  return withoutNotes(text)
    .replace(/[“”「」『』‘’"]/g, '')
    .split(/[。！？；：]/)
    .map((c) => c.replace(/^[，、\s]+|[，、\s]+$/g, ''))
    .filter((c) => {
      const n = [...c].length;
      // Latin letters, digits and a stray bracket belong to notes, not to the text.
      return n >= 4 && n <= 16 && !/[()（）A-Za-z0-9]/.test(c);
    });
}

/** The line a traditional row shows for a clause written alike in both scripts, if any. */
function alikeLine(source: string, clause: string, scripts: Scripts): { alikeText?: string } {
  const han = /\p{Script=Han}/u;
  if (![...clause].every((ch) => !han.test(ch) || scripts.sameInBoth(ch))) return {};
  let title = '';
  for (const ch of source) {
    const t = han.test(ch) ? scripts.traditionalOf(ch) : ch;
    if (t === undefined) return {};
    title += t;
  }
  return { alikeText: `${title}：${clause}` };
}

/** Folds a text to one script for matching; what is shown stays as stored. */
export type Fold = (text: string) => string;

/** One quotation: the text as stored and the clause folded, to find a character and its words. */
export interface Quotation {
  book: number;
  /** The clause's book is stored in simplified characters (論語, 詩經, 楚辭 in chinese-poetry). */
  simplified: boolean;
  text: string; // 《論語·學而》：學而時習之
  clause: string; // the clause as stored
  folded: string;
  /**
   * For a clause of a book stored in simplified characters whose every character is written alike
   * in both scripts (不患人之不己知): the line as a traditional row shows it, the same clause under
   * its book's title in traditional characters (《論語·學而》). Absent when a character of the title
   * has several traditional forms.
   */
  alikeText?: string;
}

/** How the two scripts write a character, for the lines that serve both. */
export interface Scripts {
  /** Neither a simplified nor a traditional form of another character (之 而 行; not 于: 於). */
  sameInBoth: (ch: string) => boolean;
  /** The one traditional form of a simplified character, else undefined; others unchanged. */
  traditionalOf: (ch: string) => string | undefined;
}

/**
 * The clauses of the eight texts, and the number of times a folded word occurs in them, so that
 * traditional and simplified spellings count alike.
 */
export class Classics {
  readonly quotations: Quotation[] = [];
  private readonly byChar = new Map<string, number[]>();
  private readonly traditional = new Set<string>();
  private readonly text: string;

  /**
   * `simplifiedOnly` tells a character that only simplified text writes (说, 乐): a book with more
   * of those than of characters that folding changes (說, 樂) is stored in simplified characters.
   */
  constructor(
    dir: string,
    private readonly fold: Fold,
    simplifiedOnly: (ch: string) => boolean = () => false,
    scripts?: Scripts,
  ) {
    const all: string[] = [];
    const stored = passages(dir);
    const tally = new Map<number, number>();
    for (const p of stored)
      for (const ch of p.text) {
        const d = simplifiedOnly(ch) ? 1 : fold(ch) !== ch ? -1 : 0;
        if (d) tally.set(p.book, (tally.get(p.book) ?? 0) + d);
      }
    for (const p of stored) {
      const simplified = (tally.get(p.book) ?? 0) > 0;
      if (!simplified) for (const ch of p.text) this.traditional.add(ch);
      all.push(fold(p.text));
      for (const clause of clauses(p.text)) {
        const folded = fold(clause);
        const i = this.quotations.length;
        this.quotations.push({
          book: p.book,
          simplified,
          text: `${p.source}：${clause}`,
          clause,
          folded,
          ...(simplified && scripts ? alikeLine(p.source, clause, scripts) : {}),
        });
        for (const ch of new Set(folded)) {
          const list = this.byChar.get(ch);
          if (list) list.push(i);
          else this.byChar.set(ch, [i]);
        }
      }
    }
    this.text = all.join('\n');
  }

  /** Whether the books stored in traditional characters write the character, as written. */
  writesInTraditional(ch: string): boolean {
    return this.traditional.has(ch);
  }

  /** Clauses that hold the character (in either script), earliest first. */
  clausesWith(ch: string): Quotation[] {
    return (this.byChar.get(this.fold(ch)) ?? []).map((i) => this.quotations[i]);
  }

  private pairs?: Map<string, number>;

  /** Occurrences in the texts of a folded pair of characters, word or not (穆公, 於穆). */
  pairCount(pair: string): number {
    if (!this.pairs) {
      this.pairs = new Map();
      const cps = [...this.text];
      for (let i = 0; i + 1 < cps.length; i++) {
        const k = cps[i] + cps[i + 1];
        this.pairs.set(k, (this.pairs.get(k) ?? 0) + 1);
      }
    }
    return this.pairs.get(pair) ?? 0;
  }

  /** Occurrences in the texts of each folded word of `words` (2 to 8 characters). */
  occurrences(words: Iterable<string>): Map<string, number> {
    const wanted = new Set<string>();
    for (const w of words) {
      const n = [...w].length;
      if (n >= 2 && n <= 8) wanted.add(this.fold(w));
    }
    const counts = new Map<string, number>();
    const cps = [...this.text];
    for (let i = 0; i < cps.length; i++) {
      let s = cps[i];
      for (let j = i + 1; j < cps.length && j < i + 8; j++) {
        if (cps[j] === '\n') break;
        s += cps[j];
        if (wanted.has(s)) counts.set(s, (counts.get(s) ?? 0) + 1);
      }
    }
    return counts;
  }
}
