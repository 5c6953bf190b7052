// The Mandarin readings a 反切 allows, from the Middle Chinese categories of 廣韻 (tshet-uinh's
// data): the tone follows from the initial's voicing and the 四聲, which the modern tones of the two
// spelling characters only guess at (陟弓切 is zhōng, not zhóng; 戶來切 is hái, not hāi).
import TshetUinh from 'tshet-uinh';
import { fanqieReading, joinSyllable, splitSyllable, splitTone } from './pinyin.js';

type Position = InstanceType<typeof TshetUinh.音韻地位>;

/** Toneless syllables and tones a 反切 allows today. */
export interface FanqieReading {
  bare: Set<string>;
  tones: number[];
  /** From 廣韻 categories, not from the modern readings alone. */
  exact?: boolean;
  /**
   * A 入聲 反切 (墨 莫北切): its final went several ways (mò, mèi), so only the initial and
   * the tone tell the reading; the modern initials it allows.
   */
  entering?: { initials: string[] };
}

/** A compatibility ideograph as its unified character (康熙's 羽 U+FA1E is 羽 U+7FBD). */
const unified = (c: string) => c.normalize('NFC');

/** Other shapes of a character (戸 for 戶), to find one that 廣韻 data knows. */
export type VariantsOf = (c: string) => string[];

type Found = ReturnType<typeof TshetUinh.資料.query字頭>;
const found = new Map<string, Found>();
const query = (c: string): Found => {
  let r = found.get(c);
  if (!r) found.set(c, (r = TshetUinh.資料.query字頭(c)));
  return r;
};
const entriesOf = (c: string, variantsOf: VariantsOf): Found => {
  for (const f of [c, ...variantsOf(c)]) {
    const r = query(f);
    if (r.length) return r;
  }
  return [];
};

/**
 * The Middle Chinese positions a 反切 spells: the headword's own 廣韻 reading with that 反切 when
 * there is one, else what the two characters spell together.
 */
export function fanqiePositions(
  head: string,
  upper: string,
  lower: string,
  variantsOf: VariantsOf = () => [],
): Position[] {
  [head, upper, lower] = [head, upper, lower].map(unified);
  const same = (a: string, b: string) => a === b || variantsOf(a).includes(b);
  // An upper character of the same initial spells the same (康熙's 戸浪切 is 廣韻's 下浪切).
  const initials = new Set(entriesOf(upper, variantsOf).map((r) => r.音韻地位.母));
  const own = entriesOf(head, variantsOf).filter(
    (r) =>
      r.反切 &&
      same(lower, r.反切[1]) &&
      (same(upper, r.反切[0]) || (initials.size === 1 && initials.has(r.音韻地位.母))),
  );
  if (own.length) return own.map((r) => r.音韻地位);
  const out = new Map<string, Position>();
  for (const u of entriesOf(upper, variantsOf))
    for (const l of entriesOf(lower, variantsOf))
      for (const p of TshetUinh.執行反切(u.音韻地位, l.音韻地位)) out.set(p.描述, p);
  return [...out.values()];
}

/** Mandarin tones of a Middle Chinese position: voiced 平 became 2, voiced 上 4, voiced 入 2 or 4. */
export function tonesOf(p: Position): number[] {
  const voiced = p.清濁 === '全濁' || p.清濁 === '次濁';
  switch (p.聲) {
    case '平':
      return voiced ? [2] : [1];
    case '上':
      return p.清濁 === '全濁' ? [4] : [3];
    case '去':
      return [4];
    default:
      // Voiceless 入 scattered over all four tones.
      return p.清濁 === '全濁' ? [2] : p.清濁 === '次濁' ? [4] : [1, 2, 3, 4];
  }
}

// Voiced stops and affricates: aspirated in a level tone, plain in the others (蒲 pú, 步 bù).
const voicedStops = new Set([...'並定澄羣從崇']);
const aspirated: Record<string, string> = { b: 'p', d: 't', zh: 'ch', g: 'k', j: 'q', z: 'c' };
const plainOf: Record<string, string> = Object.fromEntries(
  Object.entries(aspirated).map(([a, b]) => [b, a]),
);
// Velars and laryngeals of the open second division took a medial i (家 jiā, 行 xíng, 顏 yán).
const palatalOf: Record<string, string> = { g: 'j', k: 'q', h: 'x' };
const medial: Record<string, string> = {
  a: 'ia',
  ai: 'ie',
  an: 'ian',
  ang: 'iang',
  ao: 'iao',
  e: 'ie',
  eng: 'ing',
};
const beforeI: Record<string, string> = { g: 'j', k: 'q', h: 'x', z: 'j', c: 'q', s: 'x' };
const withMedial: Record<string, string> = {
  u: 'ü',
  en: 'in',
  eng: 'ing',
  ong: 'iong',
  ou: 'iu',
  an: 'ian',
  ang: 'iang',
  ao: 'iao',
  e: 'ie',
  a: 'ia',
  uo: 'üe',
  uan: 'üan',
  un: 'ün',
};
const velarOf: Record<string, string> = { 見: 'g', 溪: 'k', 羣: 'g', 曉: 'h', 匣: 'h' };
const velarsAndLaryngeals = new Set([...'見溪羣疑曉匣影']);

// After zh, ch, sh and r the medial i and ü were lost (章 zhāng, 周 zhōu, 書 shū, 乘 chéng).
const unpalatal: Record<string, string> = {
  ia: 'a',
  iao: 'ao',
  ian: 'an',
  iang: 'ang',
  ie: 'e',
  in: 'en',
  ing: 'eng',
  iu: 'ou',
  iong: 'ong',
  u: 'u',
  ü: 'u',
  üan: 'uan',
  ün: 'un',
  üe: 'uo',
  uan: 'uan',
  un: 'un',
  ue: 'uo',
};
function retroflex(bare: string): string {
  const m = /^(zh|ch|sh|r)(.+)$/.exec(bare);
  return m && unpalatal[m[2]] ? m[1] + unpalatal[m[2]] : bare;
}

const labialFinals: Record<string, string> = {
  uang: 'ang',
  uan: 'an',
  un: 'en',
  uen: 'en',
  ü: 'u',
  üan: 'an',
  ün: 'en',
  ui: 'ei',
  uei: 'ei',
  uo: 'o',
  ua: 'a',
  uai: 'ai',
  ong: 'eng',
};
const fFinals: Record<string, string> = { i: 'ei', ian: 'an', iang: 'ang', in: 'en', ing: 'eng' };
function labial(bare: string): string {
  const [ini, fin] = splitSyllable(bare);
  if (!/^[bpmf]$/.test(ini)) return bare;
  return ini + (labialFinals[fin] ?? (ini === 'f' ? fFinals[fin] : undefined) ?? fin);
}

/** A syllable of 明's other modern initial: m for w (or none), w for m. */
function nasalSwap(bare: string): string | undefined {
  const [ini, fin] = splitSyllable(bare);
  if (ini === 'm') return joinSyllable('', fin.startsWith('u') ? fin : 'u' + fin);
  if (!ini) return 'm' + fin.replace(/^u(?=[aeo])/, '');
  return undefined;
}

/** The finals 歌 and 戈 became, in place of the spelt one. */
function songFinals(bare: string): string[] {
  const [ini, fin] = splitSyllable(bare);
  if (!['e', 'o', 'uo', 'a'].includes(fin)) return [];
  return ['e', 'o', 'uo', 'a'].map((f) => joinSyllable(ini, f));
}

export function initialOf(bare: string): string {
  return /^(zh|ch|sh|[bpmfdtnlgkhjqxrzcs])/.exec(bare)?.[1] ?? '';
}

// The initials each Middle Chinese initial became ('' for none: 影 yī, 云 yún, 疑 yí, 日 ér). A
// spelling of other initials comes from a reading of the spelling characters that is not theirs in
// this 反切.
const initialsOf: Record<string, string[]> = Object.fromEntries(
  Object.entries({
    幫: 'b p f',
    滂: 'p b f',
    並: 'b p f',
    明: 'm w -',
    端: 'd t',
    透: 't d',
    定: 'd t',
    泥: 'n',
    來: 'l',
    知: 'zh',
    徹: 'ch',
    澄: 'zh ch',
    孃: 'n',
    精: 'z j',
    清: 'c q',
    從: 'z c j q',
    心: 's x',
    邪: 's x c q',
    莊: 'zh z',
    初: 'ch c',
    崇: 'zh ch sh z c s',
    生: 'sh s',
    俟: 'sh s',
    章: 'zh',
    昌: 'ch',
    船: 'ch sh',
    書: 'sh',
    常: 'ch sh',
    日: 'r -',
    見: 'g j k',
    溪: 'k q g j x h',
    羣: 'g k j q',
    疑: '- n',
    影: '-',
    曉: 'h x',
    匣: 'h x',
    云: '-',
    以: '- r',
  }).map(([k, v]) => [k, v.split(' ').map((i) => (i === '-' ? '' : i))]),
);
// 莊 初 崇 生 became retroflex, though the spelling character may be read with z c s today (所 suǒ).
const retroflexOf: Record<string, string> = {
  z: 'zh',
  c: 'ch',
  s: 'sh',
  j: 'zh',
  q: 'ch',
  x: 'sh',
};
const zhuang = new Set([...'莊初崇生俟']);

/**
 * The readings a 反切 allows today: the initial of the upper character's modern reading and the
 * final of the lower one's, corrected by the Middle Chinese position for voicing and the second
 * division, with the tones of that position. Without 廣韻 data on either character it falls back on
 * the modern readings alone.
 */
export function fanqieMandarin(
  head: string,
  upper: string,
  lower: string,
  readingsOf: (c: string) => string[],
  variantsOf: VariantsOf = () => [],
): FanqieReading | undefined {
  [head, upper, lower] = [head, upper, lower].map(unified);
  const first = fanqieReading(readingsOf(upper)[0], readingsOf(lower)[0]);
  const positions = fanqiePositions(head, upper, lower, variantsOf);
  if (!first || !positions.length) return first;
  // Every reading of the two characters: the one of the spelling may not be the first today
  // (哀都切: 都 dōu first, dū here; 五角切: 角 jiǎo first, jué here). The initial's category
  // keeps out what is not it.
  const spelt = new Set<string>();
  // A lower character read with zh, ch, sh or r today lost the medial that a third-division
  // headword keeps (弋諸切: 諸 zhū, yet 與 yú).
  const medialLost = new Set<string>();
  for (const u of readingsOf(upper))
    for (const l of readingsOf(lower))
      for (const b of fanqieReading(u, l)?.bare ?? []) {
        spelt.add(b);
        if (!/^(?:zh|ch|sh|r)/.test(splitTone(l).bare)) continue;
        const [ini, fin] = splitSyllable(b);
        const i = withMedial[fin];
        if (i) medialLost.add(joinSyllable(beforeI[ini] ?? ini, i));
      }
  const bare = new Set<string>();
  const tones = new Set<number>();
  const entering = new Set<string>();
  for (const p of positions) {
    const level = p.聲 === '平';
    if (p.聲 === '入') for (const i of initialsOf[p.母] ?? []) entering.add(i);
    for (const t of tonesOf(p)) tones.add(t);
    const wanted = initialsOf[p.母];
    const add = (s: string) => {
      if (!wanted || wanted.includes(initialOf(s))) bare.add(s);
    };
    // 明 spelt by an upper character read with w today (武幷切: míng) or the other way round.
    const labialNasal = p.母 === '明' ? [...spelt].map(nasalSwap).filter(Boolean) : [];
    // 歌 and 戈 became e, o, uo or a (我 五可切 wǒ, 他 託何切 tā, 那 諾何切 nà).
    const song = p.韻 === '歌' || p.韻 === '戈' ? [...spelt].flatMap(songFinals) : [];
    for (const b of [
      ...(p.等 === '三' ? [...spelt, ...medialLost] : spelt),
      ...labialNasal,
      ...song,
    ] as string[]) {
      let s = b;
      if (zhuang.has(p.母)) {
        const ini = initialOf(s);
        if (retroflexOf[ini]) s = retroflexOf[ini] + s.slice(ini.length);
      }
      // An upper character palatalised today (下 xià for 匣) before a final that was not.
      const velar = velarOf[p.母];
      if (velar && /^[jqx](?![iuü])/.test(s)) s = velar + s.slice(1);
      const ini = initialOf(s);
      if (voicedStops.has(p.母)) {
        const swap = level ? aspirated[ini] : plainOf[ini];
        if (swap) s = swap + s.slice(ini.length);
      }
      s = retroflex(s);
      // After b p m f the medial went (方 fāng, not "fuang"; 父 fù; 分 fēn), and after f the i too
      // (非 fēi, 芳 fāng).
      const lab = labial(s);
      if (lab !== s) add(lab);
      // 支 and 脂 after b p m: 被 bèi, 悲 bēi, 美 měi beside 皮 pí.
      if (/^[bpm]i$/.test(s)) add(s[0] + 'ei');
      // j, q and x only stand before i and ü (written u): "xieng" is no syllable.
      if (!/^[jqx](?!(?:i|ia|iao|ian|iang|ie|in|ing|iong|iu|u|uan|ue|un)$)/.test(s)) add(s);
      // 船 and 常 split between ch and sh (乘 chéng, 繩 shéng; 常 cháng, 時 shí).
      if ((p.母 === '船' || p.母 === '常') && /^[cs]h/.test(s))
        add((s[0] === 'c' ? 's' : 'c') + s.slice(1));
      if (p.等 === '二' && p.呼 !== '合' && velarsAndLaryngeals.has(p.母)) {
        const fin = s.slice(initialOf(s).length);
        const i = medial[fin] ?? fin;
        const pal = palatalOf[initialOf(s)];
        if (pal && i !== fin) add(pal + i);
        if (!initialOf(s) && i !== fin) add('y' + i.slice(1));
      }
    }
  }
  // A lower character read in another tone than its 反切 says does not narrow the tones further.
  const known = [...tones].sort();
  const allEntering = positions.every((p) => p.聲 === '入');
  return {
    bare,
    tones: known.length ? known : first.tones,
    exact: true,
    ...(allEntering && entering.size ? { entering: { initials: [...entering] } } : {}),
  };
}

/** True when a marked syllable is one the reading allows. */
export function allows(r: FanqieReading, syllable: string): boolean {
  const t = splitTone(syllable);
  return r.bare.has(t.bare) && r.tones.includes(t.tone);
}

/** A reading that 廣韻 records for a character by a 反切, and what that 反切 allows today. */
export interface GuangyunReading {
  /** "盧各切，來母鐸韻入聲": the 反切, the initial, the rhyme as 廣韻 heads it, the tone. */
  text: string;
  reading: FanqieReading;
}

/** The 廣韻 readings of a character that have a 反切 (not those given by a homophone). */
export function guangyunReadings(
  head: string,
  readingsOf: (c: string) => string[],
  variantsOf: VariantsOf = () => [],
): GuangyunReading[] {
  const out: GuangyunReading[] = [];
  for (const r of query(head)) {
    if (!r.反切 || r.來源?.文獻 !== '廣韻') continue;
    const [upper, lower] = [...r.反切];
    const reading = fanqieMandarin(head, upper, lower, readingsOf, variantsOf);
    if (!reading?.exact) continue;
    const p = r.音韻地位;
    out.push({ text: `${r.反切}切，${p.母}母${r.來源.韻目}韻${p.聲}聲`, reading });
  }
  return out;
}
