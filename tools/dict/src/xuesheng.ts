// 學生字典 (xuesheng-zidian/xszd.txt): "**字" heads, "-反切(Wade-Giles)聲" readings, "--" senses.
// Quotations "（孟子）「…」" become examples; "與X同" / "詳「X」" give the entry's cross-reference.
import { readFileSync } from 'node:fs';
import { SenseType, type Sense } from './entry.js';
import { type MaterialIndex, type Reading, plainText, push } from './material.js';
import { splitTone, tonesOfClass, wadeGilesCandidates } from './pinyin.js';

export interface XueshengData {
  senses: MaterialIndex;
  links: Map<string, string>; // headword → the character it refers to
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

const isReadingLine = (text: string) => /切|^音|^讀[如若]/.test(text) && !/^［/.test(text);

/** One sense: quotations moved to examples as "《書》：…". */
export function xueshengSense(text: string): Sense {
  const examples: string[] = [];
  let explain = text.replace(/（([^（）]{1,10})）「([^」]+)」/g, (_, book: string, q: string) => {
    examples.push(`《${book}》：${q}`);
    return '';
  });
  explain = explain.replace(/(^|[。；])（([^（）]{1,10})）([^（）「」。]{2,})。/g, (all, lead: string, book: string, q: string) => {
    examples.push(`《${book}》：${q}。`);
    return lead;
  });
  explain = explain.trim() || text;
  return { type: SenseType.xuesheng, explain, ...(examples.length ? { examples } : {}) };
}

export function readXuesheng(path: string, readingsOf: ReadingsOf = () => []): XueshengData {
  const senses: MaterialIndex = new Map();
  const links = new Map<string, string>();
  let head: string | undefined;
  let reading: Reading | undefined;
  let readingCount = 0;
  for (const raw of readFileSync(path, 'utf8').split('\n')) {
    const line = plainText(raw);
    const h = /^\*\*\*?(.+)$/.exec(line);
    if (h) {
      head = [...h[1]].length === 1 ? h[1] : undefined;
      reading = undefined;
      readingCount = 0;
      continue;
    }
    if (!head || line.startsWith('*')) continue;
    let text: string;
    if (line.startsWith('--')) text = line.slice(2).trim();
    else if (line.startsWith('-')) {
      text = line.slice(1).trim();
      if (isReadingLine(text)) {
        reading = readingOf(text, readingsOf);
        readingCount++;
        continue;
      }
    } else continue;
    if (!text) continue;
    push(senses, head, { reading, primary: readingCount <= 1, sense: xueshengSense(text) });
    const ref = /詳「(.)」/.exec(text)?.[1] ?? /^與(.)同/.exec(text)?.[1];
    if (ref && ref !== head && !links.has(head)) links.set(head, ref);
  }
  return { senses, links };
}
