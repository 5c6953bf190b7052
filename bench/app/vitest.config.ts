import { defineConfig } from 'vitest/config';

// The in-app latency benchmark (bench/app/run.sh starts Xvfb and WebKitWebDriver first). Not a
// test suite: it prints figures and fails only when the set-up itself fails.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/app/latency.ts'],
    testTimeout: 30 * 60 * 1000,
    hookTimeout: 120000,
  },
});
