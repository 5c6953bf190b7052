import type { SearchBus } from './searchBus';

const TILDE_RUN = /～+/g;

/** The word of a chip with each run of "～" replaced by one copy of the headword. */
export function expandTilde(word: string, headword: string): string {
  // A function replacement, so "$&" or "$1" in a headword are taken literally.
  return word.replace(TILDE_RUN, () => headword);
}

/** Asks the page to look up a chip's word: publishes it, expanded, as a "search" event. */
export function lookupFromEntry(word: string, headword: string, bus: SearchBus): void {
  bus.emit('search', expandTilde(word, headword));
}
