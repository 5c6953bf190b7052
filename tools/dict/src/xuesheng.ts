// 學生字典 (xuesheng-zidian/xszd.txt): "**字" heads, "-反切(Wade-Giles)聲" readings, "--" senses.
// Quotations "（孟子）「…」" become examples; "與X同" / "詳「X」" give the entry's cross-reference.
import { readFileSync } from 'node:fs';
import { SenseType, type Sense } from './entry.js';
import type { Glyphs } from './glyphs.js';
import { type MaterialIndex, type Reading, plainText, push } from './material.js';
import { allows, fanqieMandarin, type FanqieReading, type VariantsOf } from './fanqie.js';
import { splitTone, tonesOfClass, wadeGilesCandidates } from './pinyin.js';

export interface XueshengData {
  senses: MaterialIndex;
  links: Map<string, string>; // headword → the character its every sense refers to
  mentions: Map<string, string>; // headword → the character one of its senses refers to
  /** Headwords of the senses the transcription added after the book, left out (朝 華). */
  modern: string[];
}

/** Modern readings (marked pinyin) of a character, used for "音X" and "讀如X". */
export type ReadingsOf = (char: string) => string[];

/** The tones of every class a reading line names ("上聲亦讀去聲": 3 and 4). */
function tonesOfLine(line: string): number[] {
  const classes = [...line.matchAll(/([平上去入])聲/g)].map((m) => m[1]);
  return classes.length ? [...new Set(classes.flatMap(tonesOfClass))] : tonesOfClass('');
}

/**
 * The pinyin a Wade-Giles spelling may stand for, and the same with the aspiration mark the
 * transcription often lost ("Tzu" for 次, which the book reads Tz'u).
 */
function wadeGiles(wg: string): { strict: Set<string>; lenient: Set<string> } {
  const strict = wadeGilesCandidates(wg);
  const lenient = new Set(strict);
  const s = wg.trim();
  const other = /^(ch|ts|tz|p|t|k)'/i.test(s)
    ? s.replace(/'/, '')
    : /^(ch|ts|tz|p|t|k)/i.test(s)
      ? s.replace(/^(ch|ts|tz|p|t|k)/i, "$1'")
      : undefined;
  if (other) for (const c of wadeGilesCandidates(other)) lenient.add(c);
  return { strict, lenient };
}

/** What one reading line says: a 反切, homophones, a Wade-Giles spelling, tones. */
interface LineReading {
  /** "今讀如怡(I)": the reading of today the book gives beside the old one. */
  today?: string[];
  spelt?: FanqieReading;
  /** 音X, 讀如X. */
  like: string[];
  wg?: { strict: Set<string>; lenient: Set<string> };
  tones: number[];
  /** Tones of the line that follow 今讀如X, if it names any. */
  todayTones?: number[];
}

function lineReading(
  line: string,
  readingsOf: ReadingsOf,
  head: string,
  variantsOf: VariantsOf,
): LineReading {
  const todayAt = line.search(/今讀[如若]\p{Script=Han}/u);
  const old = todayAt < 0 ? line : line.slice(0, todayAt);
  const later = todayAt < 0 ? '' : line.slice(todayAt);
  const today = todayAt < 0 ? undefined : readingsOf([...later][3]);
  const fq = /(\p{Script=Han})(\p{Script=Han})切/u.exec(old);
  const spelt = fq ? fanqieMandarin(head, fq[1], fq[2], readingsOf, variantsOf) : undefined;
  const likeChar = /^(?:音|讀[如若])(\p{Script=Han})/u.exec(old)?.[1];
  const wg = /\(([^)]+)\)/.exec(old)?.[1];
  // "並平聲" at the end names the class of both.
  const shared = /並[平上去入]聲/.test(later);
  return {
    ...(today ? { today } : {}),
    ...(spelt ? { spelt } : {}),
    like: likeChar ? readingsOf(likeChar) : [],
    ...(wg ? { wg: wadeGiles(wg) } : {}),
    tones: tonesOfLine(shared ? old + later : old),
    ...(/[平上去入]聲/.test(later) ? { todayTones: tonesOfLine(later) } : {}),
  };
}

/** Whether a line's Wade-Giles spelling and tone class name a marked syllable. */
function wgNames(l: LineReading, syllable: string, lenient: boolean): boolean {
  const t = splitTone(syllable);
  return !!l.wg && (lenient ? l.wg.lenient : l.wg.strict).has(t.bare) && l.tones.includes(t.tone);
}

/**
 * Whether a reading line gives a marked syllable: its "今讀如X", its 反切 read with 廣韻's
 * categories, its homophone (音X, 讀如X) or its Wade-Giles spelling with the tone class.
 */
export function lineGives(
  line: string,
  syllable: string,
  head: string,
  readingsOf: ReadingsOf,
  variantsOf: VariantsOf = () => [],
): boolean {
  const l = lineReading(line, readingsOf, head, variantsOf);
  const t = splitTone(syllable);
  return (
    (l.today ?? []).some(
      (r) => splitTone(r).bare === t.bare && (l.todayTones ?? [splitTone(r).tone]).includes(t.tone),
    ) ||
    (!!l.spelt?.exact && allows(l.spelt, syllable)) ||
    l.like.some((r) => splitTone(r).bare === t.bare && l.tones.includes(t.tone)) ||
    wgNames(l, syllable, true)
  );
}

/**
 * The reading a line gives, as placement reads it. Today's reading ("今讀如X") first; then the
 * 反切, read with 廣韻's categories as 康熙's are, the headword's readings that the Wade-Giles
 * spelling names deciding where it gives none (次's 止四切 is a misprint of 七四切: "Tzu", 去聲,
 * is cì); else the homophone and the Wade-Giles spelling.
 */
function readingOf(
  line: string,
  readingsOf: ReadingsOf,
  head = '',
  variantsOf: VariantsOf = () => [],
): Reading | undefined {
  const l = lineReading(line, readingsOf, head, variantsOf);
  const own = readingsOf(head);
  if (l.today?.length) {
    const today = l.today.filter((r) => !l.todayTones || l.todayTones.includes(splitTone(r).tone));
    const like = today.length ? today : l.today;
    return {
      bare: new Set(like.map((r) => splitTone(r).bare)),
      tones: [...new Set(like.map((r) => splitTone(r).tone))],
      like,
    };
  }
  const named = (lenient: boolean) => own.filter((r) => wgNames(l, r, lenient));
  if (l.spelt?.exact) {
    const heard = [...new Set([...l.like, ...named(false), ...named(true)])];
    return {
      bare: l.spelt.bare,
      tones: l.spelt.tones,
      exact: true,
      ...(heard.length ? { heard } : {}),
    };
  }
  const bare = new Set<string>(l.wg ? l.wg.strict : []);
  for (const r of l.like) bare.add(splitTone(r).bare);
  const cls = /[平上去入]聲/.test(line);
  if (!bare.size && !cls) return undefined;
  // A spelling whose aspiration mark was lost names the headword's reading the other way.
  if (l.wg && !named(false).length) for (const r of named(true)) bare.add(splitTone(r).bare);
  // The homophone names the reading where the book spells none (可 "音克入聲": kè), in a tone
  // its class allows (相 "讀如襄去聲" is xiàng, not 襄's xiāng); beside a Wade-Giles spelling it only
  // adds candidates (樂 "音洛(Le)入聲" is lè, though 洛 is luò today).
  const like = l.wg ? [] : l.like.filter((r) => l.tones.includes(splitTone(r).tone));
  return { bare, tones: l.tones, ...(like.length ? { like } : {}) };
}

const isReadingLine = (text: string) =>
  (/切|^音|^讀[如若]|^[平上去入]聲$/.test(text) ||
    /^[^。]*\([A-Za-z'‘’ü]+\)[平上去入]聲/.test(text)) &&
  !/^［/.test(text);

/** The text inside the 「…」 that opens `s`, nested quotes included, and what follows it. */
function quoted(s: string): [string, string] | undefined {
  if (!s.startsWith('「')) return undefined;
  let depth = 0;
  for (let i = 0; i < s.length; i++) {
    if (s[i] === '「') depth++;
    else if (s[i] === '」' && --depth === 0) return [s.slice(1, i), s.slice(i + 1)];
  }
  return undefined;
}

/**
 * The gloss that explains the quotation before it ("（孟子）「湯使人問之」。言使人問葛伯也。"):
 * sentences that open with 言, 謂, 猶言, 是也, 本此 or 此, up to one that goes on with the sense
 * itself (又…, 今…, 亦…, 故…, 凡…, 俗…). Returns the gloss and what is left for the definition.
 */
export function quoteGloss(text: string): [string, string] {
  const sentences = text.match(/[^。]+。?/g) ?? [];
  if (!sentences.length || !/^(?:言|謂|猶(?:俗)?言|是也|本此|此[言謂])/.test(sentences[0] ?? ''))
    return ['', text];
  let n = 1;
  while (n < sentences.length && !/^(?:又|今|亦|故|凡|俗|參看|詳)/.test(sentences[n] ?? '')) n++;
  return [sentences.slice(0, n).join(''), sentences.slice(n).join('')];
}

/**
 * One sense: each "（書）" and the words after it, up to the next book or a closing 」, become an
 * example "《書》：…"; a book named without words after it stays in the definition ("語本（左傳）。").
 */
export function xueshengSense(text: string): Sense {
  const examples: string[] = [];
  const parts = text.split(/(（[^（）]{1,10}）)/);
  let explain = parts[0];
  for (let i = 1; i < parts.length; i += 2) {
    const book = parts[i].slice(1, -1);
    const seg = parts[i + 1];
    const q = quoted(seg);
    if (q) {
      const [gloss, rest] = quoteGloss(q[1].replace(/^[。，；]/, ''));
      examples.push(`《${book}》：${q[0]}${gloss ? `——${gloss}` : ''}`);
      explain += rest;
    } else if (/^[^。，；]/.test(seg) && /\p{Script=Han}.*\p{Script=Han}/u.test(seg)) {
      examples.push(`《${book}》：${seg.replace(/^[：:]/, '')}`);
    } else {
      explain += parts[i] + seg;
    }
  }
  explain = explain.replace(/。{2,}/g, '。').trim();
  if (!explain) explain = examples.shift() ?? text;
  // ［解字］ notes on the shape of the character are no sense of a reading.
  const shape = /^［解字］\s*(.+)$/s.exec(explain);
  if (shape)
    return { type: SenseType.shape, explain: shape[1], ...(examples.length ? { examples } : {}) };
  return { type: SenseType.xuesheng, explain, ...(examples.length ? { examples } : {}) };
}

/**
 * The transcription adds lines the 1915 book cannot hold: states founded after it (朝
 * "朝鮮民主主義人民共和國的簡稱", 華 "今稱中華人民共和國"). Such a sentence is left out, and a sense
 * left with only its label ("國名。") with it.
 */
const modern = /人民共和國|社會主義|蘇維埃/;
export function withoutModernLines(text: string): string {
  if (!modern.test(text)) return text;
  const kept = (text.match(/[^。]+。?/g) ?? []).filter((x) => !modern.test(x)).join('');
  return /^(?:[^。]{1,3}名。)?$/.test(kept) ? '' : kept;
}

export function readXuesheng(
  path: string,
  readingsOf: ReadingsOf = () => [],
  glyphs?: Glyphs,
  variantsOf: VariantsOf = () => [],
): XueshengData {
  const senses: MaterialIndex = new Map();
  const links = new Map<string, string>();
  const mentions = new Map<string, string>();
  const modern: string[] = [];
  // What each sense of a headword refers to ('' for a sense that refers to none).
  const refers = new Map<string, Set<string>>();
  let head: string | undefined;
  let reading: Reading | undefined;
  let readingLine: string | undefined;
  let readingCount = 0;
  for (const raw of readFileSync(path, 'utf8').split('\n')) {
    // ■: a glyph the transcription could not encode, shown as 〓 like every such glyph.
    const line = plainText(glyphs ? glyphs.kage(raw) : raw).replace(/■/g, '〓');
    const h = /^\*\*\*?(.+)$/.exec(line);
    if (h) {
      head = [...h[1]].length === 1 ? h[1] : undefined;
      reading = undefined;
      readingLine = undefined;
      readingCount = 0;
      continue;
    }
    if (!head || line.startsWith('*')) continue;
    let text: string;
    if (line.startsWith('--')) {
      text = line.slice(2).trim();
      // A sense line that only gives a reading ("上聲", "音唐(T'ang)平聲") opens a reading.
      if (/^(?:音\p{Script=Han})?(?:\([^)]*\))?[平上去入]聲$/u.test(text)) {
        reading = readingOf(text, readingsOf, head, variantsOf) ?? reading;
        // A tone alone ("--去聲") says how the syllable of the line before is read.
        readingLine = /[(音切讀]/.test(text) ? text : `${readingLine ?? ''}${text}`;
        continue;
      }
    } else if (line.startsWith('-')) {
      text = line.slice(1).trim();
      if (isReadingLine(text)) {
        reading = readingOf(text, readingsOf, head, variantsOf);
        readingLine = text;
        readingCount++;
        continue;
      }
    } else continue;
    const kept = withoutModernLines(text);
    if (kept !== text) modern.push(head);
    text = kept;
    // "同■": the same as a character the edition could not print.
    if (!text || /^同〓。?$/.test(text)) continue;
    push(senses, head, {
      reading,
      primary: readingCount <= 1,
      sense: xueshengSense(text),
      ...(readingLine ? { line: readingLine } : {}),
    });
    if (text.startsWith('［解字］')) continue;
    const ref = /詳「(.)」/.exec(text)?.[1] ?? /^與(.)同/.exec(text)?.[1];
    let said = refers.get(head);
    if (!said) refers.set(head, (said = new Set()));
    said.add(ref && ref !== head ? ref : '');
  }
  // A reference is all the entry says (凰 詳「鳳」), or one sense among others (下 詳「上」 for
  // 上下; 於 與烏同 under wū), which only a variant relation makes the row's "见" (万: 與萬同).
  for (const [h, said] of refers) {
    const [first] = [...said].filter(Boolean);
    if (!first) continue;
    if (said.size === 1) links.set(h, first);
    else mentions.set(h, first);
  }
  return { senses, links, mentions, modern };
}
