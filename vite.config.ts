import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

// The page lives in page/ and builds into dist/ at the repository root, which the host
// embeds; files under dist/assets/ carry a content hash in their names.
export default defineConfig({
  root: 'page',
  base: '/',
  plugins: [react()],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    // Everything is served from inside the executable: never split, never inline images.
    assetsInlineLimit: 0,
  },
  server: { port: 1420, strictPort: true },
});
