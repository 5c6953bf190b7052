// The order of the Dictionary rows, which is the order the page shows them in: completion
// proposals, the rows of a look-up and the results of a reverse look-up all come back in the
// order of the rows' keys. A student should meet the common and classical first: characters by
// how often the classical texts use them, then words the same way, rare and modern-only last.
import type { Row } from './writer.js';

/**
 * Rows in reading order: characters before words; within each, by frequency (most first), then
 * shorter before longer, then code-unit order, so that the order is fixed for the same inputs.
 */
export function readingOrder(rows: Row[], frequency: (headword: string) => number): Row[] {
  return rows
    .map((row) => ({ row, length: [...row.character].length, n: frequency(row.character) }))
    .sort(
      (a, b) =>
        Number(a.length > 1) - Number(b.length > 1) ||
        b.n - a.n ||
        a.length - b.length ||
        (a.row.character < b.row.character ? -1 : a.row.character > b.row.character ? 1 : 0),
    )
    .map(({ row }) => row);
}
