// Ideographic description sequences (CJKVI IDS): the structure of a character in the usual
// categories, and the character a description of its parts names.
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

export const oneComponent = '独体结构';

/** Number of parts an ideographic description character joins (0: not one). */
export const arity = (c: string): number =>
  c === '⿲' || c === '⿳' ? 3 : /[\u2ff0-\u2ffb]/.test(c) ? 2 : 0;

/** A part the IDS writes as a number because it has no code of its own (①, ⑥). */
export const isUncoded = (p: string): boolean => /^[\u2460-\u24ff]$/u.test(p);

/**
 * Single strokes and stroke groups that are no component of their own: 戶 is 丿 over 尸 and 士
 * is 十 over 一 in an IDS, but each is written as one shape. 乙 and 乚 stay components (乳 孔).
 */
const strokes = new Set([...'丶丿一丨乀乁𠃌亅𠄌㇀㇏⺄𡿨𠃋𠃍㇉㇕𠃑乛']);
export const isStroke = (p: string): boolean => strokes.has(p);

const chars = (ids: string) => [...ids.replace(/\[[^\]]*\]/g, '')];

/** Structure of one IDS by its first division, in the words cnchar uses. */
export function structureOf(ids: string): string {
  const cs = chars(ids);
  if (cs.length <= 1) return oneComponent;
  // ⿱X⿰XX is the 品 shape.
  if (cs.length === 5 && cs[0] === '⿱' && cs[2] === '⿰' && cs[1] === cs[3] && cs[3] === cs[4])
    return '品字结构';
  return structures[cs[0]] ?? oneComponent;
}

/** The parts of an IDS's first division, each a character or a nested description. */
export function divisionOf(ids: string): string[] {
  const cs = chars(ids);
  const end = (i: number): number => {
    let j = i + 1;
    for (let k = 0; k < arity(cs[i] ?? ''); k++) j = end(j);
    return j;
  };
  const parts: string[] = [];
  let at = 1;
  for (let k = 0; k < arity(cs[0] ?? '') && at < cs.length; k++) {
    const to = end(at);
    parts.push(cs.slice(at, to).join(''));
    at = to;
  }
  return parts;
}

/** The parts of an IDS's first division when each is one encoded character, else undefined. */
export function topParts(ids: string): string[] | undefined {
  const parts = divisionOf(ids);
  return parts.length && parts.every((p) => [...p].length === 1 && !arity(p) && !isUncoded(p))
    ? parts
    : undefined;
}

export interface StructureSources {
  /** The first IDS of a character. */
  ids: Map<string, string>;
  /** The one simplified form of a traditional character, if any. */
  simplifiedOf: (c: string) => string | undefined;
  /** cnchar's structure of a (simplified) character it knows. */
  known: (c: string) => string | undefined;
}

/**
 * Structure from the IDS alone, as dictionaries analyse it: a character written as one shape is
 * 独体 even where its IDS splits off a stroke (戶 丿+尸, 士 十+一); a traditional character whose
 * IDS holds a part with no code or a bare stroke (馬 ⑥+灬, 長 ④…) is 独体 when its one simplified
 * form is (马); otherwise the first division decides.
 */
export function idsStructure(src: StructureSources, c: string): string | undefined {
  const ids = src.ids.get(c);
  if (!ids) return undefined;
  const base = structureOf(ids);
  if (base === oneComponent) return base;
  const parts = divisionOf(ids);
  if (parts.some(isStroke)) return oneComponent;
  const s = src.simplifiedOf(c);
  if (s && s !== c && src.known(s) === oneComponent && parts.some(isUncoded)) return oneComponent;
  return base;
}

export interface IdsData {
  /** The first description of each character, by character. */
  first: Map<string, string>;
  /** Characters by each of their descriptions (tags dropped): what a description names. */
  byShape: Map<string, string[]>;
}

export function readIds(path: string): IdsData {
  const first = new Map<string, string>();
  const byShape = new Map<string, string[]>();
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    if (!line.startsWith('U+')) continue;
    const [, ch, ...descriptions] = line.split('\t');
    if (!ch || !descriptions[0]) continue;
    first.set(ch, descriptions[0]);
    for (const d of descriptions) {
      const shape = d.replace(/\[[^\]]*\]/g, '').trim();
      if (!shape || shape === ch || !arity([...shape][0])) continue;
      const list = byShape.get(shape);
      if (!list) byShape.set(shape, [ch]);
      else if (!list.includes(ch)) list.push(ch);
    }
  }
  return { first, byShape };
}
