import { useState } from 'react';

/** Requests of which only the newest may show its answer. */
export interface NewestRequest {
  /**
   * Starts `query`; `apply` receives its answer only if no request was started or dropped after
   * it, so a slow answer never hides a newer one. A failed query changes nothing.
   */
  start<T>(query: () => Promise<T>, apply: (answer: T) => void): void;
  /** Discards the answers of every request started so far. */
  drop(): void;
}

function createNewestRequest(): NewestRequest {
  let newest = 0;
  return {
    start(query, apply) {
      const request = ++newest;
      query().then(
        (answer) => {
          if (request === newest) apply(answer);
        },
        () => {
          // The caller keeps what it showed before.
        },
      );
    },
    drop() {
      newest++;
    },
  };
}

/** One guard for the component's lifetime; see `NewestRequest`. */
export function useNewestRequest(): NewestRequest {
  const [guard] = useState(createNewestRequest);
  return guard;
}
