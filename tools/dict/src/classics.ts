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

interface Passage {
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
  for (const c of arr(load('lunyu.json'))) add(0, `《論語·${chapter(c)}》`, strs(obj(c).paragraphs));
  for (const c of arr(load('mengzi.json'))) add(1, `《孟子·${chapter(c)}》`, strs(obj(c).paragraphs));
  add(2, '《大學》', strs(obj(load('daxue.json')).paragraphs));
  add(3, '《中庸》', strs(obj(load('zhongyong.json')).paragraphs));
  for (const p of arr(load('shijing.json')))
    add(4, `《詩經·${obj(p).section ?? obj(p).chapter}·${obj(p).title}》`, strs(obj(p).content));
  for (const p of arr(load('chuci.json'))) add(5, `《楚辭·${obj(p).title}》`, strs(obj(p).content));
  for (const vol of arr(obj(load('guwenguanzhi.json')).content))
    for (const p of arr(obj(vol).content)) add(6, `《古文觀止·${chapter(p)}》`, strs(obj(p).paragraphs));
  for (const kind of arr(obj(load('tangshisanbaishou.json')).content))
    for (const p of arr(obj(kind).content)) add(7, `《唐詩三百首·${chapter(p)}》`, strs(obj(p).paragraphs));
  return out;
}

/** Clauses of 4 to 16 characters, without quotation marks or closing punctuation. */
function clauses(text: string): string[] {
  return text
    .replace(/[“”「」『』‘’"]/g, '')
    .split(/[。！？；：]/)
    .map((c) => c.replace(/^[，、\s]+|[，、\s]+$/g, ''))
    .filter((c) => {
      const n = [...c].length;
      return n >= 4 && n <= 16;
    });
}

/**
 * Up to `perChar` quotations for each character of `wanted`, at most one per book and in book
 * order, taken from the earliest passages: deterministic for the same texts.
 */
export function quotationIndex(dir: string, wanted: Set<string>, perChar = 3): Map<string, string[]> {
  const chosen = new Map<string, Map<number, string>>();
  for (const p of passages(dir)) {
    for (const clause of clauses(p.text)) {
      for (const ch of new Set(clause)) {
        if (!wanted.has(ch)) continue;
        let books = chosen.get(ch);
        if (!books) chosen.set(ch, (books = new Map()));
        if (!books.has(p.book)) books.set(p.book, `${p.source}：${clause}`);
      }
    }
  }
  const out = new Map<string, string[]>();
  for (const [ch, books] of chosen) {
    out.set(
      ch,
      [...books.entries()]
        .sort((a, b) => a[0] - b[0])
        .slice(0, perChar)
        .map(([, q]) => q),
    );
  }
  return out;
}
