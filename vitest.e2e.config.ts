import { defineConfig } from 'vitest/config';

// Browser end-to-end tests: the built dist/ in Debian's chromium, with window.yanhai answered by
// build/bin/yanhai-cli over the fixture dictionary (page/e2e/harness.ts).
export default defineConfig({
  test: {
    environment: 'node',
    include: ['page/e2e/**/*.test.ts'],
    testTimeout: 30000,
    hookTimeout: 60000,
    fileParallelism: false,
  },
});
