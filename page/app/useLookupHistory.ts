import { useCallback, useRef, useState } from 'react';
import { findEntries } from '../data/dictionary';
import type { Entry } from '../data/entry';
import { useNewestRequest } from './useNewestRequest';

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
  const newest = useNewestRequest();

  const lookUp = useCallback(
    (word: string) => {
      const trimmed = word.trim();
      if (!trimmed) return;
      newest.start(() => findEntries(trimmed), setEntries);
      const words = history.current;
      if (words[words.length - 1] !== trimmed) words.push(trimmed);
    },
    [newest],
  );

  const back = useCallback((): string | undefined => {
    const words = history.current;
    const previous = words.at(-2);
    if (previous === undefined) return undefined;
    // lookUp records the previous word again.
    words.length -= 2;
    lookUp(previous);
    return previous;
  }, [lookUp]);

  return { entries, lookUp, back };
}
