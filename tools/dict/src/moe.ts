// 教育部《重編國語辭典修訂本》 (moe-revised/dict-revised.jsonl.xz): words and characters with Chinese
// definitions and quotations. Its licence forbids any change to an entry's text, including
// conversion to simplified characters: every string is kept exactly as the file holds it.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import type { Sense } from './entry.js';
import { markPrivateUse } from './material.js';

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
  /** `{[xxxx]}` codes for glyphs outside Unicode, shown as 〓. */
  placeholders: number;
  /** Definitions with an empty `def`, kept with the text they carry. */
  emptyDefs: number;
  /** Definitions without any text (a part-of-speech label alone): nothing to show. */
  textless: number;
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
 * A `{[xxxx]}` code: a glyph outside Unicode, which the Ministry prints as an image. The text holds
 * a glyph there, so it shows as 〓, the usual mark for a glyph that cannot be set; no code table
 * of the Ministry is among the sources to give a character instead. A private-use character is
 * such a glyph too.
 */
export const glyphCode = /\{\[[0-9a-f]{4,5}\]\}/gi;
export const withGlyphMarks = (text: string) => markPrivateUse(text.replace(glyphCode, '〓'));

/**
 * One sense per definition: the part-of-speech label as type, the definition as explain, and the
 * examples, notes ("通「悅」。"), quotations, synonyms and antonyms as examples, each unchanged but
 * for the glyph codes. A definition with an empty `def` carries its text in the others (王 yù:
 * "同「玉」。" and a quotation; 計將安出: one quotation that begins with its meaning): the first of
 * them stands as the definition, so that nothing of it is lost. Undefined only for a definition
 * without any text (看 kān holds only the label 動).
 */
export function moeSense(d: RawDefinition): Sense | undefined {
  const texts = [
    ...(d.def ? [d.def] : []),
    ...(d.example ?? []),
    ...(d.link ?? []),
    ...(d.quote ?? []),
    ...(d.synonyms ? [`相似詞：${d.synonyms}`] : []),
    ...(d.antonyms ? [`相反詞：${d.antonyms}`] : []),
  ]
    .filter((t) => t !== '')
    .map(withGlyphMarks);
  if (!texts.length) return undefined;
  const [explain, ...examples] = texts;
  return {
    ...(d.type ? { type: d.type } : {}),
    explain,
    ...(examples.length ? { examples } : {}),
  };
}

const placeholder = /\{\[[0-9a-f]{4,5}\]\}/i;

export function parseMoe(
  lines: Iterable<string>,
  keep: (title: string) => boolean = () => true,
): MoeData {
  const entries = new Map<string, MoeHeteronym[]>();
  let placeholders = 0;
  let emptyDefs = 0;
  let textless = 0;
  for (const line of lines) {
    if (!line.trim()) continue;
    if (placeholder.test(line)) placeholders += line.split(placeholder).length - 1;
    const e = JSON.parse(line) as RawEntry;
    // Titles keep their codes here: two words that differ by a glyph outside Unicode are two
    // entries. The rows write them with 〓 (build.ts).
    const title = e.title;
    if (!keep(title)) continue;
    const heteronyms: MoeHeteronym[] = [];
    for (const h of e.heteronyms ?? []) {
      const senses: Sense[] = [];
      for (const d of h.definitions ?? []) {
        const sense = moeSense(d);
        if (!d.def) emptyDefs++;
        if (sense) senses.push(sense);
        else textless++;
      }
      if (senses.length) heteronyms.push({ pinyin: h.pinyin ?? h.bopomofo ?? '', senses });
    }
    if (heteronyms.length) entries.set(title, heteronyms);
  }
  return { entries, placeholders, emptyDefs, textless };
}

export function readMoe(path: string, keep?: (title: string) => boolean): MoeData {
  const text = path.endsWith('.xz')
    ? execFileSync('xz', ['-dc', path], { maxBuffer: 1 << 30, encoding: 'utf8' })
    : readFileSync(path, 'utf8');
  return parseMoe(text.split('\n'), keep);
}
