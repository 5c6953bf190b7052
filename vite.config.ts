import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

// The development server's port, which the host's development build loads from: CMake writes it
// into build/app.json from the one place it is set (CMakeLists.txt).
function devPort(): number {
  const file = fileURLToPath(new URL('./build/app.json', import.meta.url));
  let text: string;
  try {
    text = readFileSync(file, 'utf8');
  } catch {
    throw new Error(`${file} is missing: configure the host first (cmake -S . -B build)`);
  }
  return (JSON.parse(text) as { devPort: number }).devPort;
}

// The page lives in page/ and builds into dist/ at the repository root, which the host
// embeds; files under dist/assets/ carry a content hash in their names.
export default defineConfig(({ command }) => ({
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
  server: command === 'serve' ? { port: devPort(), strictPort: true } : {},
}));
