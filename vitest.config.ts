import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

// Page tests: jsdom, with window.yanhai answered by build/bin/yanhai-cli over the fixture
// dictionary (page/tests/support/setup.ts). Browser end-to-end tests have their own config.
export default defineConfig({
  plugins: [react()],
  test: {
    environment: 'jsdom',
    include: ['page/**/*.test.{ts,tsx}'],
    exclude: ['page/e2e/**', '**/node_modules/**'],
    setupFiles: ['page/tests/support/setup.ts'],
    testTimeout: 15000,
  },
});
