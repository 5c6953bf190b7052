import { useCallback, useRef, useState } from 'react';
import { findEntries } from '../data/dictionary';
import type { Entry } from '../data/entry';

/**
 * The detail view's look-ups: the shown entries and the words looked up during this visit.
 * `lookUp` trims the word, starts the query and records the word at once; a result is shown
 * only if no later look-up has started since, so a slow answer never hides a newer one.
 * `back` forgets the shown word and looks up the one before it, returning it (or undefined when
 * there is nothing to go back to).
 */
export function useLookupHistory() {
  const [entries, setEntries] = useState<Entry[]>([]);
  const history = useRef<string[]>([]);
  const newest = useRef(0);

  const lookUp = useCallback((word: string) => {
    const trimmed = word.trim();
    if (!trimmed) return;
    const request = ++newest.current;
    findEntries(trimmed).then(
      (found) => {
        if (request === newest.current) setEntries(found);
      },
      () => {
        // A failed look-up leaves the shown entries as they are.
      },
    );
    const words = history.current;
    if (words[words.length - 1] !== trimmed) words.push(trimmed);
  }, []);

  const back = useCallback((): string | undefined => {
    const words = history.current;
    if (words.length < 2) return undefined;
    words.pop();
    const previous = words.pop()!;
    lookUp(previous);
    return previous;
  }, [lookUp]);

  return { entries, lookUp, back };
}
