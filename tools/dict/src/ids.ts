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
  if (chars.length === 5 && chars[0] === '⿱' && chars[2] === '⿰' && chars[1] === chars[3] && chars[3] === chars[4])
    return '品字结构';
  return structures[chars[0]] ?? '独体结构';
}

export function readIds(path: string): Map<string, string> {
  const out = new Map<string, string>();
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    if (!line.startsWith('U+')) continue;
    const [, ch, first] = line.split('\t');
    if (ch && first) out.set(ch, structureOf(first));
  }
  return out;
}
