// Reads the Unihan fields the dictionary uses: readings, radical, strokes, variants and the English
// gloss, from the bzip2 files as Debian's unicode-data ships them.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

export interface UnihanChar {
  char: string;
  standard: boolean; // listed in 通用规范汉字表 (kTGHZ2013)
  readings: string[]; // marked pinyin, primary reading first
  common: string[]; // readings attested in running text (kHanyuPinlu)
  /** Readings of 漢語大字典 (kHanyuPinyin), which reads the classical senses. */
  hanyu?: string[];
  radical?: string;
  strokes?: number;
  traditional: string[]; // kTraditionalVariant other than the character itself
  /** Stands for several traditional characters (后: 后 and 後). */
  several: boolean;
  simplified: string[];
  variants: string[]; // all variant forms, in a stable order, without the character itself
  equivalents: string[]; // semantic and z-variants (same word, other shape), without the character itself
  definition?: string; // kDefinition (English)
  /** Where printed dictionaries list the character ("《漢語大字典》第1卷第201頁"). */
  references: string[];
  /** The one simplified form, when the character has exactly one other than itself. */
  fold?: string;
}

const fields = new Set([
  'kTGHZ2013',
  'kXHC1983',
  'kHanyuPinyin',
  'kMandarin',
  'kHanyuPinlu',
  'kDefinition',
  'kRSUnicode',
  'kTotalStrokes',
  'kTraditionalVariant',
  'kSimplifiedVariant',
  'kSemanticVariant',
  'kZVariant',
  'kIRG_GSource',
]);

/** The folder holding the Unihan files: Debian's unicode-data, else the sources folder's copy. */
export function findUnihanDir(sourcesDir?: string): string {
  const candidates = ['/usr/share/unicode'];
  if (sourcesDir) candidates.push(join(sourcesDir, 'unihan'));
  for (const dir of candidates) {
    if (
      existsSync(join(dir, 'Unihan_Readings.txt.bz2')) &&
      existsSync(join(dir, 'CJKRadicals.txt'))
    )
      return dir;
  }
  throw new Error(
    `Unihan files not found in ${candidates.join(' or ')} (install the Debian package unicode-data)`,
  );
}

export const unihanFiles = [
  'Unihan_Readings.txt.bz2',
  'Unihan_Variants.txt.bz2',
  'Unihan_IRGSources.txt.bz2',
  'CJKRadicals.txt',
];

function bzcat(path: string): string {
  return execFileSync('bzcat', [path], { maxBuffer: 1 << 30, encoding: 'utf8' });
}

const fromCode = (u: string) => String.fromCodePoint(parseInt(u.slice(2), 16));
const codesIn = (value: string) => (value.match(/U\+[0-9A-F]+/g) ?? []).map(fromCode);
const uniq = <T>(xs: T[]) => [...new Set(xs)];

/**
 * The characters of Unihan that have a reading or are standard; with `alsoUnread`, every other
 * character too (康熙 lists thousands that no reading field gives: they still get a row).
 */
export function readUnihan(dir: string, alsoUnread = false): Map<string, UnihanChar> {
  const raw = new Map<string, Map<string, string>>();
  for (const file of unihanFiles.slice(0, 3)) {
    for (const line of bzcat(join(dir, file)).split('\n')) {
      if (!line.startsWith('U+')) continue;
      const [code, field, value] = line.split('\t');
      if (!fields.has(field)) continue;
      const ch = fromCode(code);
      let m = raw.get(ch);
      if (!m) raw.set(ch, (m = new Map()));
      m.set(field, value);
    }
  }
  const radicals = new Map<string, string>();
  for (const line of readFileSync(join(dir, 'CJKRadicals.txt'), 'utf8').split('\n')) {
    const m = /^(\d+'*);\s*[0-9A-F]+;\s*([0-9A-F]+)/.exec(line);
    if (m) radicals.set(m[1], String.fromCodePoint(parseInt(m[2], 16)));
  }

  const out = new Map<string, UnihanChar>();
  for (const [char, m] of raw) {
    const readings = readingsOf(char, m);
    const standard = m.has('kTGHZ2013');
    if (!readings.length && !standard && !alsoUnread) continue;
    const rs = m.get('kRSUnicode')?.split(' ')[0];
    const strokes = Number(m.get('kTotalStrokes')?.split(' ')[0]);
    const traditional = uniq(codesIn(m.get('kTraditionalVariant') ?? '')).filter((c) => c !== char);
    const simplifiedAll = uniq(codesIn(m.get('kSimplifiedVariant') ?? ''));
    const simplified = simplifiedAll.filter((c) => c !== char);
    const variants = uniq([
      ...traditional,
      ...simplified,
      ...codesIn(m.get('kSemanticVariant') ?? ''),
      ...codesIn(m.get('kZVariant') ?? ''),
    ]).filter((c) => c !== char);
    out.set(char, {
      char,
      standard,
      readings,
      common: (m.get('kHanyuPinlu') ?? '')
        .split(' ')
        .map((r) => r.replace(/\(.*$/, ''))
        .filter(Boolean),
      ...(m.has('kHanyuPinyin')
        ? {
            hanyu: uniq(
              m
                .get('kHanyuPinyin')!
                .split(' ')
                .flatMap((i) => i.split(':')[1]?.split(',') ?? []),
            ),
          }
        : {}),
      radical: rs ? radicals.get(rs.split('.')[0]) : undefined,
      strokes: Number.isFinite(strokes) && strokes > 0 ? strokes : undefined,
      traditional,
      several: uniq(codesIn(m.get('kTraditionalVariant') ?? '')).length > 1,
      simplified,
      variants,
      equivalents: uniq([
        ...codesIn(m.get('kSemanticVariant') ?? ''),
        ...codesIn(m.get('kZVariant') ?? ''),
      ]).filter((c) => c !== char),
      definition: m.get('kDefinition'),
      references: referencesOf(m),
      ...(simplifiedAll.length === 1 && simplified.length === 1 ? { fold: simplified[0] } : {}),
    });
  }
  return out;
}

/**
 * Tone-sandhi forms that dictionaries print but that are no readings of their own: 一 before a
 * fourth tone, 不 before a fourth tone.
 */
const sandhi: Record<string, string[]> = { 一: ['yí', 'yì'], 不: ['bú'] };

// Every reading of every reading field: 现代汉语词典 (kXHC1983), 汉语大字典 (kHanyuPinyin), 通用规范
// 汉字表 (kTGHZ2013) and kMandarin, whose first reading, the most common one, goes first. Classical
// readings (樂 yào, 長 zhàng) are often only in the larger dictionaries.
function readingsOf(char: string, m: Map<string, string>): string[] {
  const strip = (v: string) =>
    v
      .split(' ')
      .flatMap((item) =>
        item.includes(':') ? item.slice(item.indexOf(':') + 1).split(',') : [item],
      )
      .filter(Boolean);
  let list: string[] = [];
  for (const field of ['kMandarin', 'kXHC1983', 'kTGHZ2013', 'kHanyuPinyin']) {
    const v = m.get(field);
    if (v) list.push(...strip(v));
  }
  const skip = sandhi[char] ?? [];
  return uniq(list).filter((r) => !skip.includes(r));
}

const volumes = '一二三四五六七八';

/**
 * The pages of 漢語大字典 (kHanyuPinyin's locations, the G source "GHZ-") and of 康熙字典 (the G
 * source "GKX-") that list the character. A location ending in 1 is a virtual one: the character is
 * not printed there.
 */
function referencesOf(m: Map<string, string>): string[] {
  const out: string[] = [];
  const hanyu = (vol: string, page: string) =>
    `《漢語大字典》第${volumes[Number(vol) - 1] ?? vol}卷第${Number(page)}頁`;
  const g = m.get('kIRG_GSource') ?? '';
  let k = /^GKX-(\d{4})\./.exec(g);
  if (k) out.push(`《康熙字典》第${Number(k[1])}頁`);
  k = /^GHZ-(\d)(\d{4})\./.exec(g);
  if (k) out.push(hanyu(k[1], k[2]));
  for (const loc of (m.get('kHanyuPinyin') ?? '').match(/\d{5}\.\d{2}0/g) ?? [])
    out.push(hanyu(loc[0], loc.slice(1, 5)));
  return uniq(out);
}
