// The browser end-to-end set-up: dist/ served on the loopback interface with history fallback,
// Debian's chromium driven by playwright-core, and the page's host channel forwarded to one
// `yanhai-cli invoke` process over a dictionary file.
import { createReadStream, existsSync, mkdirSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { makeFixtureDb, startCliChannel, type CliChannel } from '../tests/support/cliChannel';
import { channelScript } from '../tests/support/pageInvoke';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const distDir = join(repoRoot, 'dist');
export const artifactsDir = join(repoRoot, 'test-artifacts');
const CHROMIUM = '/usr/bin/chromium';

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
};

/** Serves dist/ on 127.0.0.1; an address that names no file gets the entry document. */
async function serveDist(): Promise<{ origin: string; server: Server }> {
  if (!existsSync(join(distDir, 'index.html'))) {
    throw new Error('dist/index.html is missing: build the page first with "npm run build"');
  }
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
    let file = resolve(distDir, '.' + path);
    if (!file.startsWith(distDir + sep) || !existsSync(file) || !statSync(file).isFile()) {
      file = join(distDir, 'index.html');
    }
    response.writeHead(200, {
      'Content-Type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
    });
    createReadStream(file).pipe(response);
  });
  await new Promise<void>((ready) => server.listen(0, '127.0.0.1', ready));
  const address = server.address();
  if (address === null || typeof address === 'string') throw new Error('no server address');
  return { origin: `http://127.0.0.1:${address.port}`, server };
}

// Injected before the page script: the host's own glue over a stand-in for WebKit's message
// handler that sends each wire message through the exposed binding.
const CHANNEL_SCRIPT = `
window.webkit = { messageHandlers: { yanhai: { postMessage: (wire) => window.__yanhaiSend(wire) } } };
${channelScript}`;

export interface Session {
  origin: string;
  context: BrowserContext;
  page: Page;
  /** Every wire message the page has sent, in order. */
  wires: string[];
  /** Saves a screenshot of the page as test-artifacts/NAME.png. */
  screenshot(name: string): Promise<void>;
  close(): Promise<void>;
}

/**
 * Starts the server, the bridge and a fresh chromium profile. `dictionary` is a dict.db to copy
 * nothing from but to open in place; without it a fixture dictionary is made.
 */
export async function startSession(options: { dictionary?: string } = {}): Promise<Session> {
  const work = mkdtempSync(join(tmpdir(), 'yanhai-e2e-'));
  const dataDir = join(work, 'dict');
  mkdirSync(dataDir);
  let channel: CliChannel;
  if (options.dictionary) {
    channel = startCliChannel({ cwd: dirname(resolve(options.dictionary)) });
  } else {
    makeFixtureDb(dataDir);
    channel = startCliChannel({ cwd: dataDir });
  }
  const { origin, server } = await serveDist();
  const context = await chromium.launchPersistentContext(join(work, 'profile'), {
    executablePath: CHROMIUM,
    headless: true,
    viewport: { width: 800, height: 600 },
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
    ],
  });
  // The machine is offline: remote fonts and pictures fail at once instead of waiting on DNS.
  await context.route(
    (url) => url.origin !== origin,
    (route) => route.abort(),
  );
  const wires: string[] = [];
  await context.exposeBinding('__yanhaiSend', (_source, wire: string) => {
    wires.push(wire);
    return channel.send(wire);
  });
  await context.addInitScript(CHANNEL_SCRIPT);
  const page = context.pages()[0] ?? (await context.newPage());
  mkdirSync(artifactsDir, { recursive: true });
  return {
    origin,
    context,
    page,
    wires,
    async screenshot(name) {
      await page.screenshot({ path: join(artifactsDir, `${name}.png`) });
    },
    async close() {
      await context.close();
      await new Promise((done) => server.close(done));
      await channel.close();
      rmSync(work, { recursive: true, force: true });
    },
  };
}
