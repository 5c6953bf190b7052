import { toSimplified, toTraditional } from './convert';

/**
 * The terms of a reverse look-up: for each "|"-separated piece, trimmed, its traditional form, its
 * simplified form and the piece itself, each once, in order of first appearance.
 */
export function buildTermSet(text: string): string[] {
  const terms = new Set<string>();
  for (const raw of text.split('|')) {
    const piece = raw.trim();
    terms.add(toTraditional(piece));
    terms.add(toSimplified(piece));
    terms.add(piece);
  }
  return [...terms];
}

/** A stretch of a definition that is shown either highlighted or plain. */
export interface Run {
  text: string;
  marked: boolean;
}

/**
 * Splits a definition into maximal runs of characters that lie inside some exact occurrence of a
 * non-empty term, and the runs between them.
 */
export function highlightRuns(text: string, terms: readonly string[]): Run[] {
  const marked = new Array<boolean>(text.length).fill(false);
  for (const term of terms) {
    if (!term) continue;
    for (let at = text.indexOf(term); at !== -1; at = text.indexOf(term, at + term.length)) {
      marked.fill(true, at, at + term.length);
    }
  }
  const runs: Run[] = [];
  let start = 0;
  for (let i = 1; i <= text.length; i++) {
    if (i === text.length || marked[i] !== marked[start]) {
      runs.push({ text: text.slice(start, i), marked: marked[start] });
      start = i;
    }
  }
  return runs;
}
