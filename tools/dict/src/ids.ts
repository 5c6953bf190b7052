// Character structure from the first ideographic description character of CJKVI IDS.
import { readFileSync } from 'node:fs';

const structures: Record<string, string> = {
  '⿰': '左右结构',
  '⿱': '上下结构',
  '⿲': '左中右结构',
  '⿳': '上中下结构',
  '⿴': '全包围结构',
  '⿵': '半包围结构',
  '⿶': '半包围结构',
  '⿷': '半包围结构',
  '⿸': '半包围结构',
  '⿹': '半包围结构',
  '⿺': '半包围结构',
  '⿻': '独体结构',
};

/** Structure of one IDS, in the words cnchar uses. */
export function structureOf(ids: string): string {
  const chars = [...ids.replace(/\[[^\]]*\]/g, '')];
  if (chars.length <= 1) return '独体结构';
  // ⿱X⿰XX is the 品 shape.
  if (
    chars.length === 5 &&
    chars[0] === '⿱' &&
    chars[2] === '⿰' &&
    chars[1] === chars[3] &&
    chars[3] === chars[4]
  )
    return '品字结构';
  return structures[chars[0]] ?? '独体结构';
}

/**
 * The parts of an IDS's first division, each a character, or undefined when one part is itself
 * divided or unencoded (④ stands for a part without a code).
 */
export function topParts(ids: string): string[] | undefined {
  const chars = [...ids.replace(/\[[^\]]*\]/g, '')];
  const arity = (c: string) => ('⿲⿳'.includes(c) ? 3 : /[\u2ff0-\u2ffb]/.test(c) ? 2 : 0);
  const n = arity(chars[0] ?? '');
  if (!n || chars.length !== n + 1) return undefined;
  const parts = chars.slice(1);
  return parts.every((p) => !arity(p) && !/[\u2460-\u24ff]/.test(p)) ? parts : undefined;
}

/** The first description of each character (its IDS), by character. */
export function readIds(path: string): Map<string, string> {
  const out = new Map<string, string>();
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    if (!line.startsWith('U+')) continue;
    const [, ch, first] = line.split('\t');
    if (ch && first) out.set(ch, first);
  }
  return out;
}
