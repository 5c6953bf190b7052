// 學生字典 (xuesheng-zidian/xszd.txt): "**字" heads, "-反切(Wade-Giles)聲" readings, "--" senses.
// Quotations "（孟子）「…」" become examples; "與X同" / "詳「X」" give the entry's cross-reference.
import { readFileSync } from 'node:fs';
import { SenseType, type Sense } from './entry.js';
import type { Glyphs } from './glyphs.js';
import { type MaterialIndex, type Reading, plainText, push } from './material.js';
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

function readingOf(line: string, readingsOf: ReadingsOf): Reading | undefined {
  const wg = /\(([^)]+)\)/.exec(line)?.[1];
  const cls = /([平上去入])聲/.exec(line)?.[1] ?? '';
  const bare = wg ? wadeGilesCandidates(wg) : new Set<string>();
  // "音杭", "讀如幸去聲": the reading of the named character, as read today.
  const like = /^(?:音|讀[如若])(\p{Script=Han})/u.exec(line)?.[1];
  if (like) for (const r of readingsOf(like)) bare.add(splitTone(r).bare);
  if (!bare.size && !cls) return undefined;
  return { bare, tones: tonesOfClass(cls) };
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
): XueshengData {
  const senses: MaterialIndex = new Map();
  const links = new Map<string, string>();
  const mentions = new Map<string, string>();
  const modern: string[] = [];
  // What each sense of a headword refers to ('' for a sense that refers to none).
  const refers = new Map<string, Set<string>>();
  let head: string | undefined;
  let reading: Reading | undefined;
  let readingCount = 0;
  for (const raw of readFileSync(path, 'utf8').split('\n')) {
    // ■: a glyph the transcription could not encode, shown as 〓 like every such glyph.
    const line = plainText(glyphs ? glyphs.kage(raw) : raw).replace(/■/g, '〓');
    const h = /^\*\*\*?(.+)$/.exec(line);
    if (h) {
      head = [...h[1]].length === 1 ? h[1] : undefined;
      reading = undefined;
      readingCount = 0;
      continue;
    }
    if (!head || line.startsWith('*')) continue;
    let text: string;
    if (line.startsWith('--')) {
      text = line.slice(2).trim();
      // A sense line that only gives a reading ("上聲", "音唐(T'ang)平聲") opens a reading.
      if (/^(?:音\p{Script=Han})?(?:\([^)]*\))?[平上去入]聲$/u.test(text)) {
        reading = readingOf(text, readingsOf) ?? reading;
        continue;
      }
    } else if (line.startsWith('-')) {
      text = line.slice(1).trim();
      if (isReadingLine(text)) {
        reading = readingOf(text, readingsOf);
        readingCount++;
        continue;
      }
    } else continue;
    const kept = withoutModernLines(text);
    if (kept !== text) modern.push(head);
    text = kept;
    // "同■": the same as a character the edition could not print.
    if (!text || /^同〓。?$/.test(text)) continue;
    push(senses, head, { reading, primary: readingCount <= 1, sense: xueshengSense(text) });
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
