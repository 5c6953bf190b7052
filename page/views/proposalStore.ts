import { createValueStore } from '../app/valueStore';

/**
 * What the drop-down shows, kept apart from the field's own state: an answer or a highlight
 * redraws the list alone, not the field and its host.
 */
export interface ProposalState {
  readonly options: readonly string[];
  /** Whether the user has the list open; it only shows when there are options too. */
  readonly open: boolean;
  /** Index of the highlighted proposal, -1 for none. */
  readonly highlighted: number;
}

export interface ProposalStore {
  get(): ProposalState;
  set(change: Partial<ProposalState>): void;
  subscribe(listener: () => void): () => void;
}

export function createProposalStore(): ProposalStore {
  const store = createValueStore<ProposalState>({ options: [], open: false, highlighted: -1 });
  return {
    get: store.get,
    set(change) {
      const state = store.get();
      const next = { ...state, ...change };
      if ((Object.keys(change) as (keyof ProposalState)[]).every((key) => next[key] === state[key]))
        return;
      store.set(next);
    },
    subscribe: store.subscribe,
  };
}

export const isShown = (state: ProposalState) => state.open && state.options.length > 0;
