// 康熙字典 (kangxi-open/xml/*.xml): one sense per <ph/> or <d/> paragraph. Sentences citing a
// dictionary or rhyme book (說文, 爾雅, 廣韻 …) make the definition; citations of other books are
// its examples.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { SenseType, type Sense } from './entry.js';
import { type MaterialIndex, markPrivateUse, type Reading, push } from './material.js';
import { isReadingOnly, isRhymeNote } from './noise.js';
import { allows, fanqieMandarin, type VariantsOf } from './fanqie.js';
import { splitTone } from './pinyin.js';

const lexicons = new Set(
  (
    '說文 說文解字 說文長箋 爾雅 小爾雅 廣雅 博雅 埤雅 通雅 方言 釋名 玉篇 廣韻 集韻 唐韻 韻會 古今韻會 ' +
    '正韻 洪武正韻 增韻 類篇 字彙 字彙補 正字通 六書正譌 六書故 六書統 六書本義 五音集韻 篇海 篇韻 龍龕 ' +
    '龍龕手鑑 字林 韻補 五經文字 九經字樣 干祿字書 佩觿 復古編 中原音韻 切韻 韻略 禮部韻略 字學 字鑑 ' +
    '釋文 經典釋文 玉篇註 字通 字原 字說 字書 聲類 韻譜 毛氏韻增 集韻考正 精蘊 同文舉要 篇海類編 ' +
    '海篇 直音 搜眞玉鏡 玉鏡 川篇 奚韻 類篇註 說文繫傳 說文徐註 徐鍇 急就篇'
  ).split(/\s+/),
);

function bookOf(sentence: string): string | undefined {
  const m = /[《〈]([^》〉]+)[》〉]/.exec(sentence);
  return m ? m[1].split(/[．·.]/)[0] : undefined;
}

/** One paragraph as a sense, or undefined when nothing readable is left. */
export function kangxiSense(paragraph: string): Sense | undefined {
  const sentences = paragraph.match(/[^。]+。?/g) ?? [];
  const explain: string[] = [];
  const examples: string[] = [];
  let kind: 'explain' | 'example' = 'explain';
  for (const s of sentences.map((x) => x.trim()).filter(Boolean)) {
    const book = bookOf(s);
    if (book !== undefined) kind = lexicons.has(book) ? 'explain' : 'example';
    if (kind === 'example' && examples.length && book === undefined)
      examples[examples.length - 1] += s;
    else (kind === 'explain' ? explain : examples).push(s);
  }
  let text = explain
    .join('')
    .replace(/^又[，,]?/, '')
    .trim();
  // A reading is the block's heading, not a sense: a definition that only gives one yields to
  // its first citation.
  if (isReadingOnly(text)) text = '';
  while (!text && examples.length) {
    text = examples.shift()!.replace(/^又[，,]?/, '');
    if (isReadingOnly(text)) text = '';
  }
  if (!text) return undefined;
  return { type: SenseType.kangxi, explain: text, ...(examples.length ? { examples } : {}) };
}

/** Marks around an editor's note (案…) inside a paragraph, until it is taken out. */
const noteOpen = '\u0001';
const noteClose = '\u0002';
const noteMark = /\u0001([^\u0002]*)\u0002/g;

/** The edition's note as shown: "(案，應作《物類相感志》) --" → "案，應作《物類相感志》". */
export function editorNote(raw: string): string {
  const m = /^\(([\s\S]*)\)\s*-*\s*$/.exec(raw.trim());
  return (m ? m[1] : raw).trim();
}

/**
 * A sense that says it is the same as the character listed before it ("《集韻》同上。",
 * "同上。俗字。", "《廣韻》、《集韻》𡘋同上。"): 同上 opening a sentence or following the books cited;
 * not "義同上" nor "同上聲", which speak of the paragraph above.
 */
const sameAsAbove = /(^|[。；》𡘋])同上(?=[。，；]|$)/u;

// In the editor's notes a code may lack its ampersand or semicolon ("案，kxr-01059;即才字").
function plain(body: string): string {
  return markPrivateUse(body)
    .replace(/<note n="([^"]*)"\s*\/>/g, (_, n: string) => noteOpen + n + noteClose)
    .replace(/<note[^>]*\/>/g, '')
    .replace(/<pb[^>]*\/>/g, '')
    .replace(/&?kxr-\d+;?/g, '〓')
    .replace(/<(?!ph\/|d\/|dd\/)[^>]*>/g, '')
    .replace(/\s+/g, '');
}

/** Modern readings (marked pinyin) of a character, used for the "音X" of a reading paragraph. */
export type ReadingsOf = (char: string) => string[];

/**
 * What the other 反切 of a paragraph's reading line allow: its first sentence, which names the
 * books it cites, each with its own 反切. Only one that gives one tone counts: a lower character
 * read two ways (任 如深切: 深 平 and 去) says nothing of the headword.
 */
export function otherBookReadings(
  paragraph: string,
  head: string,
  readingsOf: ReadingsOf,
  variantsOf: VariantsOf,
): { bare: Set<string>; tones: number[] }[] {
  const line = /^[^。]*/u.exec(paragraph)![0];
  return [...line.matchAll(/(\p{Script=Han})(\p{Script=Han})切/gu)]
    .slice(1)
    .map((x) => fanqieMandarin(head, x[1], x[2], readingsOf, variantsOf))
    .filter((x) => x?.exact && x.tones.length === 1)
    .map((x) => ({ bare: x!.bare, tones: x!.tones }));
}

/**
 * The reading a <ph/> paragraph gives, as read today: by its first 反切 ("陟仲切"), analysed with the
 * Middle Chinese categories of 廣韻, and by a homophone ("𡘋音忠。", "音妕──矢至的曰中"), whose
 * readings that agree with the 反切 are preferred. The 反切 decides: a homophone read otherwise today
 * (盧各切 音洛: 樂 lè, not luò) speaks only when the 反切 allows none of the headword's readings
 * (heard). A homophone without a 反切 gives its own readings.
 */
export function homophoneReading(
  paragraph: string,
  readingsOf: ReadingsOf,
  head = '',
  variantsOf: VariantsOf = () => [],
): Reading | undefined {
  const like = /(?:^|[，；。、：𡘋竝並又])音(\p{Script=Han})(?:[。，；、─：]|$)/u
    .exec(paragraph)?.[1]
    ?.normalize('NFC');
  const homophones = like ? readingsOf(like) : [];
  const fq = /(\p{Script=Han})(\p{Script=Han})切/u.exec(paragraph);
  const spelt = fq ? fanqieMandarin(head, fq[1], fq[2], readingsOf, variantsOf) : undefined;
  if (spelt) {
    const agreeing = homophones.filter((r) => allows(spelt, r));
    const heard = spelt.exact && !agreeing.length ? homophones : [];
    const also = otherBookReadings(paragraph, head, readingsOf, variantsOf);
    if (agreeing.length || !homophones.length || spelt.exact)
      return {
        bare: spelt.bare,
        tones: spelt.tones,
        ...(spelt.exact ? { exact: true } : {}),
        ...(spelt.entering ? { entering: spelt.entering } : {}),
        ...(agreeing.length ? { like: agreeing } : {}),
        ...(heard.length ? { heard } : {}),
        ...(also.length ? { also } : {}),
      };
  }
  if (!homophones.length) return undefined;
  // The 反切 and the homophone disagree (a 集韻 homophone after a 唐韻 反切; a 反切 that today's
  // readings of its characters spell wrongly): the homophone says which reading is meant.
  const t = splitTone(homophones[0]);
  return {
    bare: new Set([t.bare]),
    tones: [t.tone],
    like: spelt ? homophones.slice(0, 1) : homophones,
  };
}

/**
 * The reading a sense paragraph gives the headword itself in a cited commentary ("〔釋文〕音甫",
 * "次音咨", "服虔曰：音飄"), unless the note calls it wrong. A 叶音 only makes a line rhyme.
 */
export function noteReading(
  paragraph: string,
  head: string,
  readingsOf: ReadingsOf,
): Reading | undefined {
  const m = new RegExp(`(?:${head}|〕|曰：?)(?:亦|又|或)?音(\\p{Script=Han})([^。；]*)`, 'u').exec(
    paragraph,
  );
  if (!m || /誤|非|不當/.test(m[2])) return undefined;
  const like = readingsOf(m[1]);
  if (!like.length) return undefined;
  const t = splitTone(like[0]);
  return { bare: new Set([t.bare]), tones: [t.tone], like };
}

/** What became of the edition's notes and of 「同上」. */
export interface KangxiStats {
  /** Notes (案…) kept, typed 案, after the sense they correct. */
  notes: number;
  /** Notes in a paragraph that is left out (a 叶韻 note) or before any sense of the entry. */
  notesLeft: number;
  /** 「同上」 senses written 同「X」 with the character listed before. */
  sameAsAbove: number;
}

export function readKangxi(
  dir: string,
  readingsOf: ReadingsOf = () => [],
  variantsOf: VariantsOf = () => [],
  stats: KangxiStats = { notes: 0, notesLeft: 0, sameAsAbove: 0 },
): MaterialIndex {
  const out: MaterialIndex = new Map();
  // The character listed before the current one, which 「同上」 names.
  let previous: string | undefined;
  const files = readdirSync(dir)
    .filter((f) => f.endsWith('.xml'))
    .sort();
  for (const f of files) {
    const text = readFileSync(join(dir, f), 'utf8');
    const re = /<wh[^>]*unicode="([0-9A-Fa-f]+)"[^>]*>[^<]*<\/wh>([\s\S]*?)(?=<wh |$)/g;
    for (let m = re.exec(text); m; m = re.exec(text)) {
      const code = parseInt(m[1], 16);
      if (code < 0x2e80) continue;
      const head = String.fromCodePoint(code);
      const before = previous;
      previous = head;
      const body = /<t>([\s\S]*?)<\/t>/.exec(m[2])?.[1];
      if (!body) continue;
      let last: Sense | undefined;
      // A <ph/> paragraph opens a reading; the <d/> senses after it share that reading.
      let reading: Reading | undefined;
      let readingCount = 0;
      let rhyme = false;
      let opener = '<ph/>';
      for (const marked of plain(body).split(/(<ph\/>|<d\/>|<dd\/>)/)) {
        if (marked.startsWith('<')) {
          opener = marked;
          continue;
        }
        // The edition's notes follow the sense they correct, typed 案; a paragraph left out
        // takes its notes with it.
        const notes = [...marked.matchAll(noteMark)].map((n) => editorNote(n[1]));
        const part = marked.replace(noteMark, '');
        const attach = (sense: Sense | undefined) => {
          if (!notes.length) return;
          if (!sense) return void (stats.notesLeft += notes.length);
          sense.subcontent = [
            ...(sense.subcontent ?? []),
            ...notes.map((explain) => ({ type: SenseType.note, explain })),
          ];
          stats.notes += notes.length;
        };
        // A reading paragraph that gives no reading of its own ("又，《正韻》：退也、歸也" after
        // 還's 戸關切) goes on with the reading before it.
        let continued = false;
        // An entry that opens with a sense paragraph (𡸩 "<d/>《字彙補》：區位切") reads it there.
        if ((opener === '<ph/>' || readingCount === 0) && part.trim()) {
          // A 叶韻 paragraph only makes a line of verse rhyme: no reading and no sense of the word.
          rhyme = isRhymeNote(part);
          const own = rhyme ? undefined : homophoneReading(part, readingsOf, head, variantsOf);
          continued = !rhyme && !own && !!reading;
          if (!continued) reading = own;
          if (!rhyme && !continued) readingCount++;
        }
        if (rhyme || (opener !== '<ph/>' && isRhymeNote(part))) {
          attach(undefined);
          continue;
        }
        const sense = part.trim() ? kangxiSense(part) : undefined;
        if (sense && before && sameAsAbove.test(sense.explain)) {
          sense.explain = sense.explain.replace(sameAsAbove, `$1同「${before}」`);
          stats.sameAsAbove++;
        }
        if (!sense) {
          // A paragraph that only gives a reading: its notes follow the sense before it.
          attach(last);
          // Kept apart, for a character that has no other sense to show (《海篇》：音姚。).
          if (opener === '<ph/>' && part.trim())
            push(out, head, {
              reading,
              primary: readingCount <= 1,
              sense: { type: SenseType.reading, explain: part.trim() },
            });
          continue;
        }
        // A sense, or a reading paragraph that names no reading of its own ("又，《前漢》：…
        // 〔註〕音X"), read by its cited commentary.
        const note =
          opener !== '<ph/>' || !reading || continued
            ? noteReading(part, head, readingsOf)
            : undefined;
        attach(sense);
        last = sense;
        push(
          out,
          head,
          note ? { reading: note, sense } : { reading, primary: readingCount <= 1, sense },
        );
      }
    }
  }
  return out;
}
