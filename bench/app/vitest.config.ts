import { defineConfig } from 'vitest/config';

// The in-app benches: latency (bench/app/run.sh) and a day of use (bench/app/soak.sh); each
// script starts Xvfb and WebKitWebDriver first and names its file. Not a test suite: they print
// figures and fail only when the set-up itself fails.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/app/latency.ts', 'bench/app/soak.ts'],
    testTimeout: 3 * 60 * 60 * 1000,
    hookTimeout: 120000,
  },
});
