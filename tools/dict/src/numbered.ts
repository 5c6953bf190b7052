// The Ministry names a reading by its number ("(一)之又音。" under 他 tuō, "同「咱」(一)。"), and the
// page never numbers readings. Its text stays as it is; a sub-sense typed 音 says which reading
// the number is: "(一) tā", "「咱」(一) zán".
import { type Entry, type Sense, SenseType } from './entry.js';
import type { MoeData } from './moe.js';

const numerals = '一二三四五六七八九十';

/** The reading a Ministry sense names by number, for the row `title`, or undefined. */
export function numberedReading(
  explain: string,
  title: string,
  moe: MoeData['entries'],
): string | undefined {
  const reading = (word: string, n: string) => {
    const h = moe.get(word)?.[numerals.indexOf(n)];
    return h?.pinyin.replace(/（[^）]*）/g, '').trim() || undefined;
  };
  const own = /^\(([一二三四五六七八九十])\)(?:\d\.)*[之的](?:又音|讀音|語音)/.exec(explain);
  if (own) {
    const r = reading(title, own[1]);
    return r && `(${own[1]}) ${r}`;
  }
  const other = /「([^」]+)」\(([一二三四五六七八九十])\)/.exec(explain);
  if (other) {
    const r = reading(other[1], other[2]);
    return r && `「${other[1]}」(${other[2]}) ${r}`;
  }
  return undefined;
}

// The other sources' senses: only the Ministry's are typed by their part of speech or not at all.
const ownTypes = new Set<string>(Object.values(SenseType));

/** Adds the note to each sense of `entry` that names a reading by number; returns how many. */
export function nameNumberedReadings(title: string, entry: Entry, moe: MoeData['entries']): number {
  let named = 0;
  for (const b of entry.blocks ?? [])
    for (const s of b.content.flat() as Sense[]) {
      if (ownTypes.has((s.type ?? '').split('·')[0])) continue;
      const r = numberedReading(s.explain, title, moe);
      if (!r) continue;
      s.subcontent = [...(s.subcontent ?? []), { type: '音', explain: r }];
      named++;
    }
  return named;
}
