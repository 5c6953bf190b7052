// Glyph placeholders of the classical sources: a description of a character's parts
// ({木+耎[左右]}, +KAGE+u2ff0二兄++) becomes the character when the IDS names exactly one; what
// cannot be told stays as written and is counted.
import { arity } from './ids.js';

/** Why a description was left as written. */
export type LeftReason =
  'no character of that shape' | 'several characters' | 'incomplete' | 'no IDS to tell';

export type Resolved = { char: string } | { left: LeftReason };

/**
 * Components as a description writes them and as the IDS writes them in a compound (艸 on top is
 * 艹). Only that way round: a description that writes 艹 means 艹.
 */
const componentForms: [string, string][] = [
  ['艸', '艹'],
  ['艸', '⺿'],
  ['人', '亻'],
  ['水', '氵'],
  ['手', '扌'],
  ['心', '忄'],
  ['肉', '月'],
  ['竹', '𥫗'],
  ['竹', '⺮'],
  ['火', '灬'],
  ['刀', '刂'],
  ['犬', '犭'],
  ['示', '礻'],
  ['衣', '衤'],
  ['糸', '糹'],
  ['言', '訁'],
  ['金', '釒'],
  ['食', '飠'],
  ['辵', '辶'],
  ['阜', '阝'],
  ['邑', '阝'],
  ['玉', '王'],
  ['网', '罒'],
  ['爪', '爫'],
  ['攴', '攵'],
  ['足', '𧾷'],
];
const formsOf = new Map<string, string[]>();
for (const [a, b] of componentForms) formsOf.set(a, [...(formsOf.get(a) ?? [a]), b]);

const tags: Record<string, [string, string]> = {
  左右: ['⿰', '⿲'],
  上下: ['⿱', '⿳'],
  左中右: ['⿲', '⿲'],
  上中下: ['⿳', '⿳'],
};
const binary = [...'⿰⿱⿴⿵⿶⿷⿸⿹⿺⿻'];
/** Candidate shapes per node beyond which a description counts as too loose to tell. */
const maxShapes = 4000;

/** A parsed description: a character, or parts joined side by side (+) or written together. */
type Node = string | { parts: Node[]; tag?: string };

class Incomplete extends Error {}

function parse(body: string): Node {
  const cs = [...body];
  let at = 0;
  /** The tag ("[左右]", "（上下）") that starts here, and its length, without reading it. */
  const tagAt = (): [string, number] | undefined => {
    const open = cs[at];
    const close = open === '[' ? ']' : open === '（' ? '）' : open === '(' ? ')' : undefined;
    if (!close) return undefined;
    const end = cs.indexOf(close, at);
    const name = end > at ? cs.slice(at + 1, end).join('') : '';
    return name in tags ? [name, end + 1 - at] : undefined;
  };
  const seq = (): Node => {
    const atoms: Node[] = [];
    for (;;) {
      const c = cs[at];
      if (c === undefined || c === '+' || c === ')' || c === '）' || tagAt()) break;
      if (c === '(' || c === '（') {
        at++;
        atoms.push(expr());
        if (cs[at] !== ')' && cs[at] !== '）') throw new Incomplete();
        at++;
      } else if (/\p{Script=Han}|[\u2e80-\u2fdf\u31c0-\u31ef]/u.test(c)) {
        atoms.push(c);
        at++;
      } else throw new Incomplete(); // "-一", "（反）": a shape taken away or turned
    }
    if (!atoms.length) throw new Incomplete();
    return atoms.length === 1 ? atoms[0] : { parts: atoms };
  };
  const expr = (): Node => {
    const operands = [seq()];
    while (cs[at] === '+') {
      at++;
      operands.push(seq());
    }
    const t = tagAt();
    if (t) at += t[1];
    const tag = t?.[0];
    if (operands.length > 1) return { parts: operands, tag };
    const only = operands[0];
    if (typeof only === 'string') return only;
    return { parts: only.parts, tag: tag ?? only.tag };
  };
  const node = expr();
  if (at !== cs.length) throw new Incomplete();
  return node;
}

/** Every way to join shapes by one operator, nested when there are more parts than it takes. */
function joinings(op: string, partShapes: string[][]): string[] {
  const out: string[] = [];
  const n = partShapes.length;
  const product = (lists: string[][], f: (xs: string[]) => string) => {
    let acc: string[][] = [[]];
    for (const l of lists) {
      acc = acc.flatMap((xs) => l.map((x) => [...xs, x]));
      if (acc.length > maxShapes) throw new Incomplete();
    }
    for (const xs of acc) out.push(f(xs));
  };
  if (arity(op) === n) product(partShapes, (xs) => op + xs.join(''));
  else if (n === 3 && arity(op) === 2) {
    product(partShapes, (xs) => op + xs[0] + op + xs[1] + xs[2]);
    product(partShapes, (xs) => op + op + xs[0] + xs[1] + xs[2]);
  }
  return out;
}

export class GlyphResolver {
  constructor(private readonly byShape: Map<string, string[]>) {}

  /** The IDS strings a node may stand for, and the characters those name. */
  private shapes(node: Node): { ids: string[]; named: string[] } {
    if (typeof node === 'string') return { ids: formsOf.get(node) ?? [node], named: [] };
    const n = node.parts.length;
    if (n === 1 || n > 3) throw new Incomplete();
    const parts = node.parts.map((p) => {
      const s = this.shapes(p);
      return [...new Set([...s.ids, ...s.named])];
    });
    const ops = node.tag
      ? [tags[node.tag][n === 3 ? 1 : 0], tags[node.tag][0]]
      : n === 3
        ? ['⿲', '⿳', ...binary]
        : binary;
    const ids = [...new Set(ops.flatMap((op) => joinings(op, parts)))];
    const named = [...new Set(ids.flatMap((s) => this.byShape.get(s) ?? []))];
    return { ids, named };
  }

  /** The character a description body ("木+耎[左右]") names, or why none is told. */
  resolve(body: string): Resolved {
    try {
      const { named } = this.shapes(parse(body));
      if (named.length === 1) return { char: named[0] };
      return { left: named.length ? 'several characters' : 'no character of that shape' };
    } catch (e) {
      if (e instanceof Incomplete) return { left: 'incomplete' };
      throw e;
    }
  }

  /** The one character an IDS names ("⿰丨一"), if exactly one. */
  named(shape: string): string | undefined {
    const found = this.byShape.get(shape) ?? [];
    return found.length === 1 ? found[0] : undefined;
  }
}

/** A glyph description in the text: "{木+耎[左右]}", with the reading "（X）" some add. */
export const descriptionPattern = /\{([^{}]*\+[^{}]*)\}(?:[（(](\p{Script=Han})[）)])?/gu;

export class Glyphs {
  /** Descriptions replaced by their character while the sources were read. */
  replaced = 0;
  constructor(readonly resolver?: GlyphResolver) {}

  /**
   * Each "{X+Y[左右]}" the IDS names one character for becomes that character; a reading that
   * repeats it ("{止+刀刀[上下]}（𣥐）") goes with it.
   */
  descriptions(text: string): string {
    if (!this.resolver || !text.includes('+')) return text;
    return text.replace(descriptionPattern, (all, body: string, gloss?: string) => {
      const r = this.resolver!.resolve(body);
      if (!('char' in r)) return all;
      this.replaced++;
      return gloss === r.char || gloss === undefined ? r.char : `${r.char}（${gloss}）`;
    });
  }

  /** A KAGE description "+KAGE+u2ff0丨一.mincho++": the character when the IDS names one. */
  kage(text: string): string {
    if (!this.resolver || !text.includes('+KAGE+')) return text;
    return text.replace(/\+KAGE\+(.*?)\+\+/g, (all, spec: string) => {
      const shape = spec
        .replace(/\.[a-z]+$/, '')
        .replace(/u(2ff[0-9a-b])/gi, (_m: string, hex: string) =>
          String.fromCodePoint(parseInt(hex, 16)),
        );
      const found = this.resolver!.named(shape);
      if (!found) return all;
      this.replaced++;
      return found;
    });
  }
}

/**
 * The 「？」 of 段注: its text is punctuated with 。 and 、 only, and prints ？ where the edition
 * lacked a glyph; the 說文 text itself is punctuated today, and its ？ ends a question
 * ("《詩》曰：“安得藼艸？”"). 康熙's edition writes a missing glyph as a code, never as ？.
 */
export function glyphQuestionMarks(text: string): number {
  if (!/^段注：/.test(text)) return 0;
  return [...text.matchAll(/？(?![”’」』])/g)].length;
}

/** Glyph descriptions in a text, for the report: those still there, by why they stayed. */
export function leftDescriptions(text: string, resolver: GlyphResolver | undefined): LeftReason[] {
  return [...text.matchAll(descriptionPattern)].map((m) => {
    if (!resolver) return 'no IDS to tell';
    const r = resolver.resolve(m[1]);
    return 'left' in r ? r.left : 'no character of that shape';
  });
}
