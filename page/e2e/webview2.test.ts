// The Windows glue in Chromium, the engine inside WebView2: the very files yanhai.exe injects
// (channel_glue.js over webview2_channel.js, composed as the shell composes them) over a stand-in
// for window.chrome.webview, and the app origin https://yanhai.localhost answered by request
// interception from `yanhai-cli get`, as the shell answers it from the same asset set. The
// stand-in's host half does what the shell does with a message (its envelope, its key, the drop)
// and posts each reply to whatever document is current, as PostWebMessageAsString does.
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  defaultCli,
  makeFixtureDb,
  startCliChannel,
  type CliChannel,
} from '../tests/support/cliChannel';
import { channelGlue } from '../tests/support/pageInvoke';
import type { JsonValue } from '../data/channel';
import { repoRoot } from './harness';

const ORIGIN = 'https://yanhai.localhost';
const adapter = readFileSync(join(repoRoot, 'host/src/shell/common/webview2_channel.js'), 'utf8');
const key = Array.from(
  { length: 32 },
  () => '0123456789abcdef'[Math.floor(Math.random() * 16)],
).join('');

// As channel_glue_script(key, webview2_channel_adapter(key, true)) builds it.
const injected = `(() => {\n${channelGlue}\nyanhaiChannel('${key}', (() => {\n${adapter}
return yanhaiWebView2Channel('${key}', true);\n})());\n})();\n`;

// window.chrome.webview as WebView2 offers it to the page: posts go to the host, the host's
// messages arrive as "message" events whose data is the posted string.
const standIn = `(() => {
  const listeners = [];
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    addEventListener(type, listener) { if (type === 'message') listeners.push(listener); },
    postMessage(text) { window.__webview2Post(String(text), null); },
    postMessageWithAdditionalObjects(text, objects) {
      window.__webview2Post(String(text), Array.from(objects, (file) => file.name));
    },
  };
  window.__webview2Deliver = (data) => listeners.forEach((listener) => listener({ data }));
})();`;

interface Response {
  status: number;
  headers: Record<string, string>;
  body: Buffer;
}

// `yanhai-cli get ADDRESS`: the status line, header lines, an empty line, the body unchanged.
function cliGet(address: string): Promise<Response> {
  return new Promise((resolve, reject) => {
    execFile(
      defaultCli,
      ['get', address],
      { encoding: 'buffer', maxBuffer: 64 << 20 },
      (error, stdout) => {
        if (error) return reject(error);
        const end = stdout.indexOf('\n\n');
        const head = stdout.subarray(0, end).toString('utf8').split('\n');
        const headers: Record<string, string> = {};
        for (const line of head.slice(1)) {
          const colon = line.indexOf(': ');
          headers[line.slice(0, colon)] = line.slice(colon + 2);
        }
        resolve({ status: Number(head[0]), headers, body: stdout.subarray(end + 2) });
      },
    );
  });
}

interface Host {
  context: BrowserContext;
  page: Page;
  /** Drops the glue reported: the message text and the files' names. */
  drops: { text: string; files: string[] }[];
  /** Every reply posted to the page, in order, as the page received it. */
  posted: string[];
  /** Resolves once `count` replies have been posted. */
  repliesPosted(count: number): Promise<void>;
  close(): Promise<void>;
}

async function startHost(): Promise<Host> {
  const work = mkdtempSync(join(tmpdir(), 'yanhai-webview2-'));
  makeFixtureDb(work);
  const channel: CliChannel = startCliChannel({ cwd: work });
  const context = await chromium.launchPersistentContext(join(work, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 800, height: 600 },
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  await context.route('**/*', async (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== ORIGIN) return route.abort();
    const answer = await cliGet(url.pathname + url.search);
    await route.fulfill({ status: answer.status, headers: answer.headers, body: answer.body });
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const drops: Host['drops'] = [];
  const posted: string[] = [];
  const waiters: (() => void)[] = [];
  // The shell's half: the envelope "<mark> <post> <key><wire>", answered as "<mark> <post>
  // <reply>" to the document that is current when the reply is ready.
  await context.exposeBinding('__webview2Post', async (_source, text: string, files: string[]) => {
    const [mark, post] = text.split(' ', 2);
    const body = text.slice(mark.length + post.length + 2);
    if (!body.startsWith(key)) throw new Error(`a message without the key: ${text}`);
    const wire = body.slice(key.length);
    if (post === '0' && wire === 'drop') {
      drops.push({ text, files: files ?? [] });
      return;
    }
    const reply = await channel.send(wire);
    const data = `${mark} ${post} ${reply}`;
    await page.evaluate((d) => window.__webview2Deliver?.(d), data).catch(() => {});
    posted.push(data);
    waiters.splice(0).forEach((wake) => wake());
  });
  await context.addInitScript(standIn);
  await context.addInitScript(injected);
  return {
    context,
    page,
    drops,
    posted,
    async repliesPosted(count) {
      while (posted.length < count) await new Promise<void>((wake) => waiters.push(wake));
    },
    async close() {
      await context.close();
      await channel.close();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

declare global {
  interface Window {
    __webview2Deliver?: (data: string) => void;
  }
}

let host: Host;
let page: Page;
const errors: string[] = [];
const invoke = (cmd: string, args: Record<string, JsonValue>): Promise<unknown> =>
  page.evaluate(
    ({ c, a }: { c: string; a: string }) =>
      window
        .yanhai!.invoke(c, JSON.parse(a) as Record<string, JsonValue>)
        .catch((e: unknown) => `rejected: ${String(e)}`),
    { c: cmd, a: JSON.stringify(args) },
  );
const headings = () => page.locator('h1').allTextContents();
const zoom = () => page.evaluate(() => document.documentElement.style.zoom || '1');

beforeAll(async () => {
  host = await startHost();
  page = host.page;
  page.on('pageerror', (error) => errors.push(error.message));
});
afterAll(async () => {
  await host?.close();
});

describe('the Windows glue in chromium', () => {
  it('opens the dictionary through the glue and answers a command', async () => {
    await page.goto(ORIGIN + '/');
    await page.getByRole('heading', { name: '青简文典' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/home');
    expect(await invoke('greet', { name: '先生' })).toBe(
      'Hello, 先生, greetings from the host of 青简文典.',
    );
    expect(
      await invoke('plugin:sqlite|select', { path: './nowhere.db', sql: 'select 1', values: [] }),
    ).toBe('rejected: database ./nowhere.db not opened');
  });

  it("settles nothing of the new document with the old one's reply after a reload", async () => {
    const slow = (n: number) => ({
      path: './dict.db',
      sql: `with recursive c(x) as (select 1 union all select x + 1 from c where x < ${n}) select count(*) as n from c`,
      values: [],
    });
    const before = host.posted.length;
    await page.evaluate((args) => {
      void window.yanhai!.invoke('plugin:sqlite|select', args);
    }, slow(3_000_000));
    await page.reload();
    await page.getByRole('heading', { name: '青简文典' }).waitFor();
    // The new document's call runs after the old one's; the old reply arrives while it waits.
    const rows = await invoke('plugin:sqlite|select', slow(2_000_000));
    expect(rows).toEqual([{ n: 2_000_000 }]);
    await host.repliesPosted(before + 1);
    expect(host.posted.some((data) => data.includes('3000000'))).toBe(true);
  });

  it('reports a dropped file to the host and stays on the page', async () => {
    const address = page.url();
    const prevented = await page.evaluate(() => {
      const files = new DataTransfer();
      files.items.add(new File(['x'], '讀書 notes.txt'));
      const drop = new DragEvent('drop', { dataTransfer: files, cancelable: true });
      window.dispatchEvent(drop);
      return drop.defaultPrevented;
    });
    expect(prevented).toBe(true);
    await expect.poll(() => host.drops.length).toBe(1);
    expect(host.drops[0].text).toMatch(new RegExp(`^[0-9a-f]{32} 0 ${key}drop$`));
    expect(host.drops[0].files).toEqual(['讀書 notes.txt']);
    expect(page.url()).toBe(address);
  });

  it('walks back with Alt+Left', async () => {
    await page.goto(ORIGIN + '/detail/' + encodeURIComponent('行'));
    await expect.poll(headings).toEqual(['行', '行', '行', '衍']);
    await page.getByRole('button', { name: '～人' }).click();
    await expect.poll(headings).toEqual(['行人']);
    await page.keyboard.press('Alt+ArrowLeft');
    await expect.poll(headings).toEqual(['行', '行', '行', '衍']);
  });

  it('zooms the page itself with Ctrl +/-/0 and Ctrl+wheel, never the engine', async () => {
    const engineZoom = () => page.evaluate(() => window.devicePixelRatio);
    await page.mouse.move(400, 300);
    await page.keyboard.press('Control+Equal');
    expect(await zoom()).toBe('1.1');
    await page.keyboard.press('Control+Minus');
    await page.keyboard.press('Control+Minus');
    expect(await zoom()).toBe('0.9');
    await page.keyboard.press('Control+0');
    expect(await zoom()).toBe('1');
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, -100);
    await expect.poll(zoom).toBe('1.1');
    await page.mouse.wheel(0, 100);
    await page.mouse.wheel(0, 100);
    await expect.poll(zoom).toBe('0.9');
    await page.keyboard.up('Control');
    expect(await engineZoom()).toBe(1);
    await page.keyboard.press('Control+0');
    expect(await zoom()).toBe('1');
    expect(await engineZoom()).toBe(1);
  });

  // What a view given 0 x 0 bounds does to the page (chromium's emulation takes 0 for "no
  // override", so 1 x 1 is the least it can show).
  it('lays out again after a viewport of next to nothing', async () => {
    await expect.poll(headings).toEqual(['行', '行', '行', '衍']);
    await page.setViewportSize({ width: 1, height: 1 });
    expect(await page.evaluate(() => [innerWidth, innerHeight])).toEqual([1, 1]);
    await page.waitForTimeout(300);
    await page.setViewportSize({ width: 800, height: 600 });
    await expect.poll(headings).toEqual(['行', '行', '行', '衍']);
    const box = await page.locator('h1').first().boundingBox();
    expect(box && box.width > 0 && box.y >= 0 && box.y < 600).toBe(true);
    expect(errors).toEqual([]);
  });
});
