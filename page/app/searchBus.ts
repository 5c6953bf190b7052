import { createContext, useContext, useEffect, useEffectEvent } from 'react';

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

/**
 * Calls `listener` with every text published on the page's search bus while the component is
 * mounted, and returns the bus. The subscription starts with the component's effects, in the
 * order of its hooks, so an effect declared after this call already hears its own publications.
 */
export function useSearchListener(listener: SearchListener): SearchBus {
  const bus = useSearchBus();
  const onSearch = useEffectEvent(listener);
  useEffect(() => {
    const deliver = (text: string) => onSearch(text);
    bus.on('search', deliver);
    return () => bus.off('search', deliver);
  }, [bus]);
  return bus;
}
