import { defineConfig } from 'vitest/config';

// The page latency benchmark: the browser end-to-end set-up over a full-size dict.db. Not a
// test suite: it prints figures and fails only when the set-up itself fails.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/page/latency.ts'],
    testTimeout: 20 * 60 * 1000,
    hookTimeout: 120000,
  },
});
