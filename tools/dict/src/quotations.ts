// Quotations of the classics in a character's entry, each under the reading it illustrates.
import type { Context } from './context.js';
import { type Block, SenseType } from './entry.js';
import { type FormBlocks, isClassical, standsForSeveral } from './placement.js';
import type { UnihanChar } from './unihan.js';

/** Quotations of the classics per block. */
const maxQuotations = 3;

/**
 * Quotations of the classics for each block of a form: clauses that hold the form (as stored, or
 * through folding when that is unambiguous), under the reading they illustrate. With several
 * readings, a clause goes where a word around the character tells its reading, else nowhere.
 */
export function addQuotations(ctx: Context, fb: FormBlocks, form: string, u: UnihanChar): void {
  if (!ctx.classics) return;
  const live = fb.blocks.filter((b) => b.content.length);
  if (!live.length) return;
  const picked = new Map<Block, Map<number, string>>();
  // A row quotes texts in its own script: a simplified character (说, 乐) the books stored in
  // simplified characters, every other row those stored in traditional ones. A classical text's
  // script is never converted (于/於, 后/後, 云/雲 cannot be told apart again).
  // A clause written alike in both scripts is the same text in either (子曰：君子不器).
  const simplifiedRow = u.traditional.length > 0 && !standsForSeveral(ctx, u.char);
  for (const q of ctx.classics.clausesWith(form)) {
    if (q.simplified !== simplifiedRow && !(q.simplified && q.alikeText)) continue;
    // A quotation quotes its headword as written: 歷年 is no example of 曆, nor 須臾 of 鬚, nor
    // 形單影隻 of 只, though 只 stands for 隻 too (the look-up of 只 shows 隻's row).
    if (!q.clause.includes(form) || !q.clause.includes(u.char)) continue;
    // In a text stored in simplified characters 后 may be 後: such a form is quoted from the
    // texts stored in traditional characters only.
    if (standsForSeveral(ctx, form) && ctx.fold(q.clause) === q.clause) continue;
    const block = live.length === 1 ? live[0] : blockOf(ctx, fb, live, q.clause, form);
    if (!block) continue;
    if ('leftOut' in block) {
      const left = ctx.placement?.quotationsLeft;
      if (left) left.set(block.leftOut, (left.get(block.leftOut) ?? 0) + 1);
      continue;
    }
    let books = picked.get(block);
    if (!books) picked.set(block, (books = new Map()));
    const text = q.simplified === simplifiedRow ? q.text : q.alikeText;
    if (text && !books.has(q.book) && books.size < maxQuotations) books.set(q.book, text);
  }
  for (const [block, books] of picked) {
    const examples = [...books.entries()].sort((a, b) => a[0] - b[0]).map(([, t]) => t);
    block.content.push([{ type: SenseType.quotations, explain: '古籍用例', examples }]);
  }
}

/**
 * The block a clause goes to, when several could: the one whose sources quote it, else the one a
 * word of it places (see quotedBlock and readingBlock).
 */
function blockOf(
  ctx: Context,
  fb: FormBlocks,
  blocks: Block[],
  clause: string,
  form: string,
): Block | { leftOut: string } | undefined {
  const bySource = quotedBlock(ctx, fb, blocks, clause, form);
  const byWord = readingBlock(ctx, blocks, clause, form);
  if (!bySource) return byWord;
  if ('leftOut' in bySource) return bySource;
  // A word of the clause that fixes another reading than the source's: neither is taken.
  if (byWord && !('leftOut' in byWord) && byWord !== bySource)
    return { leftOut: 'quoted under another reading than its word gives' };
  if (ctx.placement && byWord !== bySource) ctx.placement.quotedBySource++;
  return bySource;
}

const han = /\p{Script=Han}/u;
/** The Han characters of a text, folded: what two copies of a passage share, punctuated apart. */
const hanOf = (ctx: Pick<Context, 'fold'>, text: string) =>
  [...ctx.fold(text)].filter((ch) => han.test(ch)).join('');

/** A passage a source quotes: all of it, and its runs between punctuation. */
interface Quoted {
  whole: string;
  runs: string[];
}

const quotedIn = new WeakMap<Block, Quoted[]>();
/**
 * The passages a block's sources quote under its reading (康熙's "《論語》：子路行行如也。", the
 * Ministry's "《詩經．小雅．小弁》：「行有死人，尚或墐之。」", its "如：「寸步難行」"), without their
 * titles and the commentary after them (〔註〕…). A sense placed for want of a reading quotes
 * nothing for it.
 */
function quotations(ctx: Pick<Context, 'fold'>, fb: FormBlocks, block: Block): Quoted[] {
  let list = quotedIn.get(block);
  if (list) return list;
  list = [];
  for (const s of block.content.flat()) {
    if (s.type === SenseType.quotations || fb.guessed.has(s)) continue;
    for (const x of s.examples ?? []) {
      const text = x
        .replace(/[〔［].*$/u, '')
        .replace(/《[^》]*》|〈[^〉]*〉|（[^）]*）|\([^)]*\)/gu, '，')
        .replace(/^[^，：「]*：/u, '');
      const runs = ctx
        .fold(text)
        .split(/[^\p{Script=Han}]+/u)
        .filter(Boolean);
      if (runs.length) list.push({ whole: runs.join(''), runs });
    }
  }
  quotedIn.set(block, list);
  return list;
}

/** A source's phrase this short says too little to name its passage. */
const minQuoted = 4;

/**
 * The block whose sources quote the clause: the clause itself, or within the clause a phrase of
 * theirs that holds the headword (景行行止 for 景行). The source read it so. A clause that the
 * sources quote under several readings is left out; one they do not quote is not theirs to place.
 */
export function quotedBlock(
  ctx: Pick<Context, 'fold'>,
  fb: FormBlocks,
  blocks: Block[],
  clause: string,
  form: string,
): Block | { leftOut: string } | undefined {
  const text = hanOf(ctx, clause);
  const target = ctx.fold(form);
  if ([...text].length < minQuoted) return undefined;
  const holds = (q: Quoted) =>
    q.whole.includes(text) ||
    q.runs.some((r) => [...r].length >= minQuoted && r.includes(target) && text.includes(r));
  const found = blocks.filter((b) => quotations(ctx, fb, b).some(holds));
  if (found.length > 1) return { leftOut: 'quoted under several readings' };
  return found[0];
}

/** Words of the Ministry that only name someone or something (夫差: "人名。…"), folded. */
const namesOf = new WeakMap<Context['moe'], Set<string>>();
const nameSense = /^(?:人名|地名|國名|古國名|姓|複姓|山名|水名|河川名|星名|書名|篇名|朝代名|諡號)/;
function names(ctx: Context): Set<string> {
  let set = namesOf.get(ctx.moe);
  if (!set) {
    set = new Set();
    for (const [title, hs] of ctx.moe.entries)
      if (
        [...title].length > 1 &&
        hs.every((h) => h.senses.every((x) => nameSense.test(x.explain)))
      )
        set.add(ctx.fold(title));
    namesOf.set(ctx.moe, set);
  }
  return set;
}

/**
 * The words a block's sources name as used in that reading: their quotations and examples, and
 * 學生字典's and 康熙's "如…" (於穆 in 康熙's 於 wū: 「於穆淸廟」; 與聞 in 學生字典's 與 yù: 「如與聞其事」),
 * but not a gloss (康熙's 與 yù 「參與也」 explains, it does not quote).
 */
function namedText(ctx: Context, block: Block): string {
  const parts: string[] = [];
  for (const s of block.content.flat()) {
    const classical = isClassical(s);
    for (const x of s.examples ?? []) if (classical || /^《/.test(x)) parts.push(x);
    if (classical) parts.push(...(s.explain.match(/如[^。；]*/g) ?? []));
  }
  return ctx.fold(parts.join('\n'));
}

const named = new WeakMap<Block, string>();

/** Particles, which stand beside a word without making one with it (知者樂水: 者樂 is no word). */
const particles = new Set([...'之乎者也矣焉哉而以其於于與所則乃且若夫兮']);

/**
 * The block whose reading a word of the clause gives the character: a word that the sources name
 * under that reading (namedText), with one reading, that is no name (吳王夫差 says nothing of 夫 fú)
 * and that no other word crosses: no word of the classics, and no pair of characters that the eight
 * texts write more often than the word (子顯以致命於穆公: 穆公 is more frequent than 於穆). All
 * such words must agree. A clause that only a word failing these tests would place is left out:
 * `leftOut` says why, for the report.
 */
function readingBlock(
  ctx: Context,
  blocks: Block[],
  clause: string,
  form: string,
): Block | { leftOut: string } | undefined {
  const cps = [...ctx.fold(clause)];
  const target = ctx.fold(form);
  const isWord = (w: string) =>
    (ctx.occurrences.get(w) ?? 0) >= 2 && (ctx.wordReadings.get(w)?.length ?? 0) > 0;
  // Words of the classics in the clause, as [start, end).
  const spans: [number, number][] = [];
  for (let start = 0; start < cps.length; start++)
    for (let len = 2; len <= 4 && start + len <= cps.length; len++)
      if (isWord(cps.slice(start, start + len).join(''))) spans.push([start, start + len]);
  const pairs = (w: string) => ctx.classics?.pairCount(w) ?? 0;
  const binds = (x: string, y: string, n: number) =>
    !particles.has(x) && !particles.has(y) && pairs(x + y) > n;
  const crossed = (s: number, e: number) => {
    const n = pairs(cps.slice(s, e).join(''));
    return (
      spans.some(([a, b]) => a < e && s < b && (a < s || b > e) && (a > s || b < e)) ||
      (s > 0 && binds(cps[s - 1], cps[s], n)) ||
      (e < cps.length && binds(cps[e - 1], cps[e], n))
    );
  };
  const namedIn = (syllable: string, word: string) => {
    const block = blocks.find((b) => b.header.pronunciation.toLowerCase() === syllable);
    if (!block) return false;
    let text = named.get(block);
    if (text === undefined) named.set(block, (text = namedText(ctx, block)));
    return text.includes(word);
  };
  const found = new Set<string>();
  let why = '';
  for (let at = 0; at < cps.length; at++) {
    if (cps[at] !== target) continue;
    for (let len = 2; len <= 4; len++) {
      for (
        let start = Math.max(0, at - len + 1);
        start <= at && start + len <= cps.length;
        start++
      ) {
        const word = cps.slice(start, start + len).join('');
        const readings = ctx.wordReadings.get(word);
        if (readings?.length !== 1) continue;
        const syllable = readings[0][at - start];
        if (names(ctx).has(word)) why ||= 'a name';
        else if (!namedIn(syllable, word)) why ||= 'not named under that reading';
        else if (crossed(start, start + len)) why ||= 'crossed by another word';
        else found.add(syllable);
      }
    }
  }
  if (found.size !== 1) {
    return !found.size && why ? { leftOut: why } : undefined;
  }
  const [syllable] = found;
  return blocks.find((b) => b.header.pronunciation.toLowerCase() === syllable);
}
