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
 * non-empty term, and the runs between them. Works on the occurrences alone, not per character:
 * a reverse look-up highlights every one of its rows, thousands of them at a time.
 */
export function highlightRuns(text: string, terms: readonly string[]): Run[] {
  const spans: [number, number][] = [];
  for (const term of terms) {
    if (!term) continue;
    for (let at = text.indexOf(term); at !== -1; at = text.indexOf(term, at + term.length)) {
      spans.push([at, at + term.length]);
    }
  }
  spans.sort((a, b) => a[0] - b[0]);
  const runs: Run[] = [];
  let done = 0;
  for (let i = 0; i < spans.length;) {
    const start = spans[i][0];
    let end = spans[i][1];
    // Overlapping and touching occurrences make one run.
    for (i++; i < spans.length && spans[i][0] <= end; i++) end = Math.max(end, spans[i][1]);
    if (start > done) runs.push({ text: text.slice(done, start), marked: false });
    runs.push({ text: text.slice(start, end), marked: true });
    done = end;
  }
  if (done < text.length) runs.push({ text: text.slice(done), marked: false });
  return runs;
}
