// End-to-end tests of the real app, driven through WebKitWebDriver (started by run.sh).
// Prints one line per test and ends with "N passed, N failed".
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

import { registerA11yTests } from './a11y.test.mjs';
import { registerViewTests } from './views.test.mjs';
import { Session, waitFor } from './webdriver.mjs';

const driverUrl = process.env.YANHAI_DRIVER_URL;
const work = process.env.YANHAI_E2E_WORK;
const bin = process.env.YANHAI_BIN_DIR;
const artifacts = process.env.YANHAI_ARTIFACTS;
const launcher = new URL('./launch.sh', import.meta.url).pathname;
const run = promisify(execFile);

const ORIGIN = 'app://localhost';
const WORD = '一';
const WORD_SENSE = '數名。最小的正整數。'; // a definition of 一 in the fixture dictionary

let statusFiles = 0;
async function startApp() {
  const statusFile = join(work, `app-${++statusFiles}.status`);
  const session = await Session.start(driverUrl, { binary: launcher, args: [statusFile] });
  session.statusFile = statusFile;
  await waitFor('the home view', async () => (await session.url()) === `${ORIGIN}/home`);
  return session;
}

function invoke(session, cmd, args) {
  return session.executeAsync(
    `const [cmd, named] = args;
     return window.yanhai.invoke(cmd, named).then((value) => ({ ok: value }), (error) => ({ error }));`,
    [cmd, args],
  );
}

function bodyText(session) {
  return session.execute('return document.body.innerText;');
}

async function screenshot(session, name) {
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(join(artifacts, name), await session.screenshot());
}

function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

function expectTrue(value, what) {
  if (!value) throw new Error(what);
}

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

let app; // the session most tests share

test('the window is titled 青简文典 with an 800 × 600 client area', async () => {
  expectEqual(await app.title(), '青简文典', 'title');
  expectEqual(
    await app.execute('return [window.innerWidth, window.innerHeight];'),
    [800, 600],
    'inner size',
  );
  const rect = await app.windowRect();
  expectEqual([rect.width, rect.height], [800, 600], 'window size');
  await screenshot(app, 'app-home.png');
});

test('the web view keeps its profile in folders named after the bundle identifier', async () => {
  // Something worth keeping: page storage lands in the data folder.
  await app.execute("localStorage.setItem('probe', '1');");
  for (const base of ['data', 'cache']) {
    const folder = join(work, base, 'org.yanhai.Dictionary');
    await waitFor(`the profile folder ${folder}`, () => existsSync(folder), 5000);
  }
});

test('the page starts at /home, and going back does not return to /', async () => {
  expectEqual(await app.url(), `${ORIGIN}/home`, 'first address');
  await app.execute(`window.__pops = [];
    window.addEventListener('popstate', () => window.__pops.push(location.pathname));`);
  await app.back();
  await sleep(500);
  expectEqual(await app.execute('return window.__pops;'), [], 'addresses visited by going back');
  expectEqual(await app.url(), `${ORIGIN}/home`, 'address after going back');
});

test('a reload of /detail/<word> shows the same view', async () => {
  const address = `${ORIGIN}/detail/${encodeURIComponent(WORD)}`;
  await app.navigate(address);
  await waitFor('the entries of 一', async () => (await bodyText(app)).includes(WORD_SENSE));
  await screenshot(app, 'app-detail.png');
  await app.execute('window.__beforeReload = true;');
  await app.refresh();
  await waitFor(
    'the reloaded entries',
    async () =>
      (await app.execute('return window.__beforeReload === undefined;')) &&
      (await bodyText(app)).includes(WORD_SENSE),
  );
  expectEqual(await app.url(), address, 'address after reload');
});

test('the app-local origin answers with the content type and the CORS header', async () => {
  const answers = await app.executeAsync(`
    const ask = async (path) => {
      const r = await fetch(path);
      const body = await r.text();
      return { status: r.status, type: r.headers.get('content-type'),
               cors: r.headers.get('access-control-allow-origin'),
               csp: r.headers.get('content-security-policy'), head: body.slice(0, 15).toLowerCase() };
    };
    const script = document.querySelector('script[type=module]').getAttribute('src');
    return { root: await ask('/'), word: await ask('/detail/word.js?x=1#y'), script: await ask(script) };`);
  for (const [name, answer] of Object.entries(answers)) {
    expectEqual(
      [answer.status, answer.cors, answer.csp],
      [200, ORIGIN, null],
      `${name}: status, CORS, CSP`,
    );
  }
  expectTrue(
    answers.root.type.startsWith('text/html') && answers.root.head.startsWith('<!doctype html'),
    `root: ${JSON.stringify(answers.root)}`,
  );
  expectTrue(
    answers.word.type.startsWith('text/html'),
    `history address with an extension: ${answers.word.type}`,
  );
  expectTrue(answers.script.type.startsWith('text/javascript'), `script: ${answers.script.type}`);
});

test('the channel answers host commands and rejects unknown ones with their texts', async () => {
  const cases = [
    ['greet', { name: '李白' }, (r) => typeof r.ok === 'string' && r.ok.includes('李白')],
    [
      'greet',
      {},
      (r) =>
        typeof r.error === 'string' &&
        r.error.startsWith('invalid args `name` for command `greet`: '),
    ],
    [
      'greet',
      { name: 7 },
      (r) =>
        typeof r.error === 'string' &&
        r.error.startsWith('invalid args `name` for command `greet`: '),
    ],
    ['plugin:nope|open', { path: 'x' }, (r) => r.error === 'plugin nope not found'],
    ['nope', {}, (r) => r.error === 'command nope not found'],
    [
      'plugin:sqlite|select',
      { path: './other.db', sql: 'select 1', values: [] },
      (r) => r.error === 'database ./other.db not opened',
    ],
    [
      'plugin:sqlite|select',
      { path: './dict.db', sql: 'select ? as a, ? as b', values: [1, '二'] },
      (r) => JSON.stringify(r.ok) === '[{"a":1,"b":"二"}]',
    ],
  ];
  for (const [cmd, args, check] of cases) {
    const reply = await invoke(app, cmd, args);
    expectTrue(check(reply), `${cmd} ${JSON.stringify(args)} → ${JSON.stringify(reply)}`);
  }
});

test('only the top frame of an app page may send commands; subframes get the refusal', async () => {
  const refusal = {
    id: null,
    ok: false,
    payload: "commands are accepted only from the app's own pages",
  };
  const seen = await app.executeAsync(`
    const within = (promise, what) => Promise.race([promise,
      new Promise((resolve) => setTimeout(() => resolve('no answer: ' + what), 5000))]);
    const wire = JSON.stringify({ cmd: 'greet', name: 'x', callback: 1, error: 2 });
    const post = (w) => w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.yanhai
      ? within(w.webkit.messageHandlers.yanhai.postMessage(wire).then(JSON.parse), 'post')
      : 'no handler';
    // A blank frame, and a frame that loads an address of the app's own origin.
    const blank = document.createElement('iframe');
    const own = document.createElement('iframe');
    own.src = '/framed';
    const loaded = new Promise((resolve) => own.addEventListener('load', resolve, { once: true }));
    document.body.append(blank, own);
    await within(loaded, 'load');
    const frames = [blank.contentWindow, own.contentWindow];
    const result = {
      glueInFrames: frames.map((w) => 'yanhai' in w),
      fromFrames: await Promise.all(frames.map(post)),
      bypassingTheGlue: await post(window),
      throughTheGlue: await within(window.yanhai.invoke('greet', { name: '王维' }), 'invoke'),
    };
    blank.remove();
    own.remove();
    return result;`);
  // WebDriver hands objects back with their members in any order.
  const fields = (reply) =>
    typeof reply === 'object' ? [reply.id, reply.ok, reply.payload] : reply;
  expectEqual(seen.glueInFrames, [false, false], 'window.yanhai in the subframes');
  expectEqual(
    seen.fromFrames.map(fields),
    [refusal, refusal].map(fields),
    'messages posted by the subframes',
  );
  expectEqual(fields(seen.bypassingTheGlue), fields(refusal), 'a message posted around the glue');
  expectTrue(
    String(seen.throughTheGlue).includes('王维'),
    `the glue's call: ${seen.throughTheGlue}`,
  );
});

test('overlapping calls each get their own reply, and a large result arrives whole', async () => {
  const results = await app.executeAsync(`
    const calls = [];
    for (let i = 0; i < 40; i++) {
      calls.push(i % 4 === 3
        ? window.yanhai.invoke('greet', { name: 'n' + i })
        : window.yanhai.invoke('plugin:sqlite|select', { path: './dict.db', sql: 'select ? as n', values: [i] })
            .then((rows) => rows[0].n));
    }
    const big = await window.yanhai.invoke('plugin:sqlite|select', { path: './dict.db', values: [],
      sql: "with recursive c(x) as (select 1 union all select x + 1 from c limit 20000) select x, printf('%0100d', x) as t from c" });
    return { values: await Promise.all(calls), rows: big.length, last: big[big.length - 1] };`);
  results.values.forEach((v, i) => {
    const expected = i % 4 === 3 ? `n${i}` : i;
    expectTrue(
      i % 4 === 3 ? String(v).includes(expected) : v === expected,
      `call ${i} got ${JSON.stringify(v)}`,
    );
  });
  expectEqual(results.rows, 20000, 'rows of the large result');
  expectEqual(results.last, { x: 20000, t: '20000'.padStart(100, '0') }, 'last row');
});

registerViewTests(test, () => app, {
  origin: ORIGIN,
  word: WORD,
  artifacts,
  screenshot,
  expectEqual,
  expectTrue,
});

registerA11yTests(test, () => app, { origin: ORIGIN, word: WORD, expectEqual });

test('the view never leaves the app origin', async () => {
  const before = await app.url();
  await app.execute('window.__stay = true;');
  for (const script of [
    "location.href = 'file:///etc/hostname';",
    "location.href = 'https://example.com/';",
    "window.open('https://example.com/', '_blank');",
    `const a = document.createElement('a'); a.href = 'http://127.0.0.1:9/'; document.body.append(a); a.click();`,
  ]) {
    await app.execute(script);
    await sleep(700);
    expectEqual(await app.url(), before, `address after ${script}`);
    expectTrue(
      await app.execute('return window.__stay === true;'),
      `the document was replaced by ${script}`,
    );
  }
  expectEqual((await app.windowHandles()).length, 1, 'windows');
});

test('a dropped file is reported to the page and does not navigate', async () => {
  const file = join(work, 'dropped file.txt');
  writeFileSync(file, 'not a page\n');
  const before = await app.url();
  await app.execute(`window.__drops = [];
    window.addEventListener('file-drop', (e) => window.__drops.push(e.detail.paths));`);
  const rect = await app.windowRect();
  await run(join(bin, 'yanhai-e2e-xtool'), [
    'drop',
    file,
    String(rect.x + 400),
    String(rect.y + 300),
  ]);
  const drops = await waitFor(
    'the file-drop event',
    async () => {
      const d = await app.execute('return window.__drops;');
      return d.length > 0 ? d : null;
    },
    5000,
  );
  expectEqual(drops, [[file]], 'reported paths');
  await sleep(500);
  expectEqual(await app.url(), before, 'address after the drop');
  expectTrue(
    await app.execute('return Array.isArray(window.__drops);'),
    'the document was replaced by the drop',
  );
});

test('closing the window ends the app with status 0 while a long query runs', async () => {
  // The driver runs one session at a time.
  await app.delete();
  app = null;
  const session = await startApp();
  // An endless query: it only ends when the app interrupts it.
  await session.execute(`window.__long = 'running';
    window.yanhai.invoke('plugin:sqlite|select', { path: './dict.db', values: [],
      sql: 'with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c' })
      .then(() => { window.__long = 'done'; }, (e) => { window.__long = e; });`);
  await sleep(500);
  // The main thread still answers while the worker is busy.
  const greeting = await invoke(session, 'greet', { name: 'busy' });
  expectTrue(
    String(greeting.ok).includes('busy'),
    `greet during the query: ${JSON.stringify(greeting)}`,
  );
  expectEqual(await session.execute('return window.__long;'), 'running', 'the long query');
  const closedAt = Date.now();
  await run(join(bin, 'yanhai-e2e-xtool'), ['close', '青简文典']);
  // A generous bound: the query alone would run for hours.
  await waitFor('the app to exit', () => existsSync(session.statusFile), 20000);
  const seconds = ((Date.now() - closedAt) / 1000).toFixed(2);
  expectEqual(
    readFileSync(session.statusFile, 'utf8').trim(),
    '0',
    `exit status (after ${seconds} s)`,
  );
  await session.delete().catch(() => {});
});

test('a second launch raises the running window instead of opening another', async () => {
  // The shipped program, in a D-Bus session of its own, where the running instance is found.
  const { stdout } = await run(
    'dbus-run-session',
    [
      '--',
      new URL('./second_launch.sh', import.meta.url).pathname,
      join(bin, 'yanhai'),
      join(bin, 'yanhai-e2e-xtool'),
    ],
    { cwd: work, timeout: 60000 },
  );
  const outcome = JSON.parse(stdout.trim().split('\n').pop());
  expectEqual(
    outcome,
    { second_status: '0', windows_after_second: 1, first_status: '0' },
    'launches',
  );
});

test('the shipped program never lets WebDriver drive it', async () => {
  // Last: the refused session stays pending in the driver, which run.sh then ends.
  const statusFile = join(work, 'shipped.status');
  let refused = false;
  try {
    await Session.start(
      driverUrl,
      { binary: launcher, args: [statusFile, join(bin, 'yanhai')] },
      10000,
    );
  } catch {
    refused = true;
  }
  const pid = Number(readFileSync(`${statusFile}.pid`, 'utf8'));
  let running = true;
  try {
    process.kill(pid, 0);
  } catch {
    running = false;
  }
  if (running) process.kill(pid, 'SIGTERM');
  expectTrue(running, 'the shipped program did not start');
  expectTrue(refused, 'a session was created');
  await waitFor('the shipped program to end', () => existsSync(statusFile), 10000);
});

let passed = 0;
let failed = 0;
try {
  app = await startApp();
} catch (e) {
  console.log(`not ok - starting the app: ${e.message}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
}
for (const { name, fn } of tests) {
  try {
    await fn();
    passed++;
    console.log(`ok - ${name}`);
  } catch (e) {
    failed++;
    console.log(`not ok - ${name}: ${e.message}`);
  }
}
if (app) await app.delete().catch(() => {});
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
