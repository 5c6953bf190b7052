// 教育部《重編國語辭典修訂本》 (moe-revised/dict-revised.jsonl.xz): words and characters with Chinese
// definitions and quotations. Its licence forbids any change to an entry's text, including
// conversion to simplified characters: every string is kept exactly as the file holds it.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import type { Sense } from './entry.js';

interface RawDefinition {
  def?: string;
  type?: string;
  example?: string[];
  quote?: string[];
  link?: string[];
  synonyms?: string;
  antonyms?: string;
}

interface RawEntry {
  title: string;
  heteronyms?: { pinyin?: string; bopomofo?: string; definitions?: RawDefinition[] }[];
}

export interface MoeHeteronym {
  /** The pinyin as the Ministry writes it, label such as "（又音）" included. */
  pinyin: string;
  senses: Sense[];
}

export interface MoeData {
  entries: Map<string, MoeHeteronym[]>;
  /** Strings holding a `{[xxxx]}` placeholder for a character the Ministry had no code for. */
  placeholders: number;
}

/** The pinyin without the Ministry's labels, for matching a heteronym to other sources' readings. */
export function moeReading(pinyin: string): string {
  return pinyin
    .replace(/（[^）]*）/g, '')
    .replace(/[\s\u3000]+/g, ' ')
    .trim()
    .toLowerCase();
}

/**
 * One sense per definition: the part-of-speech label as type, the definition as explain, and the
 * examples, notes ("通「悅」。"), quotations, synonyms and antonyms as examples, each unchanged.
 */
export function moeSense(d: RawDefinition): Sense | undefined {
  if (!d.def) return undefined;
  const examples = [
    ...(d.example ?? []),
    ...(d.link ?? []),
    ...(d.quote ?? []),
    ...(d.synonyms ? [`相似詞：${d.synonyms}`] : []),
    ...(d.antonyms ? [`相反詞：${d.antonyms}`] : []),
  ];
  return {
    ...(d.type ? { type: d.type } : {}),
    explain: d.def,
    ...(examples.length ? { examples } : {}),
  };
}

const placeholder = /\{\[[0-9a-f]{4,5}\]\}/;

export function parseMoe(
  lines: Iterable<string>,
  keep: (title: string) => boolean = () => true,
): MoeData {
  const entries = new Map<string, MoeHeteronym[]>();
  let placeholders = 0;
  for (const line of lines) {
    if (!line.trim()) continue;
    if (placeholder.test(line)) placeholders += line.split(placeholder).length - 1;
    const e = JSON.parse(line) as RawEntry;
    if (!keep(e.title)) continue;
    const heteronyms: MoeHeteronym[] = [];
    for (const h of e.heteronyms ?? []) {
      const senses = (h.definitions ?? []).map(moeSense).filter((s): s is Sense => s !== undefined);
      if (senses.length) heteronyms.push({ pinyin: h.pinyin ?? h.bopomofo ?? '', senses });
    }
    if (heteronyms.length) entries.set(e.title, heteronyms);
  }
  return { entries, placeholders };
}

export function readMoe(path: string, keep?: (title: string) => boolean): MoeData {
  const text = path.endsWith('.xz')
    ? execFileSync('xz', ['-dc', path], { maxBuffer: 1 << 30, encoding: 'utf8' })
    : readFileSync(path, 'utf8');
  return parseMoe(text.split('\n'), keep);
}
