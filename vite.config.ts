import react from '@vitejs/plugin-react';
import { defineConfig, type Plugin } from 'vite';

const DEV_SERVER = 'localhost:1420';

// The entry document allows its own origin only. The development server also needs its
// module-reload socket and the inline preamble of the React refresh.
function devContentSecurityPolicy(): Plugin {
  return {
    name: 'yanhai-dev-csp',
    apply: 'serve',
    transformIndexHtml: (html) =>
      html
        .replace("script-src 'self'", "script-src 'self' 'unsafe-inline'")
        .replace(
          "connect-src 'self'",
          `connect-src 'self' ws://${DEV_SERVER} http://${DEV_SERVER}`,
        ),
  };
}

// The page lives in page/ and builds into dist/ at the repository root, which the host
// embeds; files under dist/assets/ carry a content hash in their names.
export default defineConfig({
  root: 'page',
  base: '/',
  plugins: [react(), devContentSecurityPolicy()],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    // Everything is served from inside the executable: never split, never inline images.
    assetsInlineLimit: 0,
  },
  server: { port: 1420, strictPort: true },
});
