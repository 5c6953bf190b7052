import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';

// The entry document allows its own origin only. The development server also needs its
// module-reload socket and the inline preamble of the React refresh.
function devContentSecurityPolicy(port: number): Plugin {
  const server = `localhost:${port}`;
  return {
    name: 'yanhai-dev-csp',
    apply: 'serve',
    transformIndexHtml: (html) =>
      html
        .replace("script-src 'self'", "script-src 'self' 'unsafe-inline'")
        .replace("connect-src 'self'", `connect-src 'self' ws://${server} http://${server}`),
  };
}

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
  plugins: command === 'serve' ? [react(), devContentSecurityPolicy(devPort())] : [react()],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    // Everything is served from inside the executable: never split, never inline images.
    assetsInlineLimit: 0,
  },
  server: command === 'serve' ? { port: devPort(), strictPort: true } : {},
}));
