import { createContext, useContext } from 'react';

type SearchListener = (text: string) => void;

/** The page-wide bus on which a click anywhere asks the search views to look a text up. */
export interface SearchBus {
  on(event: 'search', listener: SearchListener): void;
  off(event: 'search', listener: SearchListener): void;
  /** Calls the listeners registered now, synchronously, in the order they were added. */
  emit(event: 'search', text: string): void;
}

export function createSearchBus(): SearchBus {
  let listeners: SearchListener[] = [];
  return {
    on(_event, listener) {
      listeners = [...listeners, listener];
    },
    off(_event, listener) {
      const at = listeners.lastIndexOf(listener);
      if (at >= 0) listeners = [...listeners.slice(0, at), ...listeners.slice(at + 1)];
    },
    emit(_event, text) {
      // A listener added or removed during delivery counts from the next publication: the
      // array being walked is never changed, only replaced.
      for (const listener of listeners) listener(text);
    },
  };
}

export const SearchBusContext = createContext<SearchBus | null>(null);

/** The page's search bus; the page provides it around App. */
export function useSearchBus(): SearchBus {
  const bus = useContext(SearchBusContext);
  if (!bus) throw new Error('useSearchBus needs a SearchBusContext provider');
  return bus;
}
