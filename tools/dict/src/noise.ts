// What is not a definition: a bare reading note, a note that only gives a 反切 and 古音 group,
// the same sense twice, an English "variant of" the headword itself.
import type { Block, Sense } from './entry.js';

/**
 * True when a 康熙 text only gives a reading: 反切, homophone, tone, the books that give them
 * ("《廣韻》《集韻》𡘋徒紅切，音同。").
 */
export function isReadingOnly(text: string): boolean {
  const rest = text
    .replace(/[《〈][^》〉]*[》〉]/g, '')
    .replace(/\p{Script=Han}\p{Script=Han}切/gu, '')
    .replace(/(?:音|讀作|讀若|讀如)\p{Script=Han}/gu, '')
    .replace(/[平上去入]聲/g, '')
    .replace(/[又𡘋竝並同叶亦一二三四五六七八九十韻叶]/gu, '');
  return !/\p{Script=Han}/u.test(rest);
}

/** A 叶韻 note: a reading that only makes a line rhyme, no sense of the word. */
export function isRhymeNote(text: string): boolean {
  return /^(?:又[，,、]?)?(?:[《〈][^》〉]*[》〉][，,、]?)*叶/.test(text);
}

/** 段注 notes that are only a 反切 and 古音 group ("戶庚切。十部。", "方六切。古音在一部。"). */
export function isFanqieNote(note: string): boolean {
  const rest = note
    .replace(/^段注：/, '')
    .replace(/[^。，]{1,8}[切反][。，]?/g, '')
    .replace(/(?:古音)?在?第?[一二三四五六七八九十]+部[。，]?/g, '')
    .trim();
  return rest === '' && note.replace(/^段注：/, '').trim() !== '';
}

/** CC-CEDICT's "variant of X" / "(old) variant of X" where X is the headword itself. */
export function isSelfVariant(text: string, headword: string): boolean {
  const m = /^(?:\((?:old|archaic)\) |old |archaic )?variant of (\S+?)(?: \(.*\))?$/.exec(
    text.trim(),
  );
  return m !== null && m[1] === headword;
}

/** Removes every sense that repeats an earlier one of the block, and groups left empty. */
export function dropRepeats(block: Block): void {
  const seen = new Set<string>();
  const key = (s: Sense) => JSON.stringify([s.type ?? '', s.explain, s.examples ?? []]);
  block.content = block.content
    .map((group) =>
      group.filter((s) => {
        const k = key(s);
        if (seen.has(k)) return false;
        seen.add(k);
        return true;
      }),
    )
    .filter((group) => group.length > 0);
}
