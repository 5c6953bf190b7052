// The views in the real window: fonts and pictures from the app origin, nothing requested
// elsewhere, and the layout faults that only a real engine shows (zoom, the drop-down's room,
// "." and ".." as words). Registered by app.test.mjs on its shared session.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

import { waitFor } from './webdriver.mjs';

async function find(session, css) {
  const found = await session.cmd('POST', '/element', { using: 'css selector', value: css });
  // One member, named by the protocol's element key.
  return Object.values(found)[0];
}

async function click(session, css) {
  await session.cmd('POST', `/element/${await find(session, css)}/click`, {});
}

async function type(session, css, text) {
  await session.cmd('POST', `/element/${await find(session, css)}/value`, { text });
}

// The driver's screenshot never answers while the kit's modal drawer is open, so that view is
// taken from the X display instead (Pillow, from Debian), cut to the window.
async function grabWindow(session, file) {
  const { x, y, width, height } = await session.windowRect();
  await promisify(execFile)('/usr/bin/python3', [
    '-c',
    `import sys
from PIL import ImageGrab
x, y, w, h = map(int, sys.argv[2:])
ImageGrab.grab(xdisplay='').crop((x, y, x + w, y + h)).save(sys.argv[1])`,
    file,
    ...[x, y, width, height].map(String),
  ]);
}

// Presses a button of the tool box, which the driver may find covered by its own transition.
function pressButton(session, label) {
  return session.execute(
    `document.querySelector('button[aria-label=' + arguments[0] + ']').click();`,
    [label],
  );
}

// Goes to an address the way the page itself does, without reloading it.
function pushAddress(session, address) {
  return session.execute(
    `history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));`,
    [address],
  );
}

// Starts recording every resource the page fetches (also those fetched before, from the
// engine's buffer) and every request the content security policy refuses.
const RECORD = `
  window.__requests = [];
  window.__refused = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__requests.push(entry.name);
  }).observe({ type: 'resource', buffered: true });
  document.addEventListener('securitypolicyviolation', (e) =>
    window.__refused.push(e.blockedURI + ' (' + e.violatedDirective + ')'));`;

// Names the step a failure happened in.
async function step(what, action) {
  try {
    return await action();
  } catch (e) {
    throw new Error(`${what}: ${e.message}${e.cause ? ` (${e.cause.message ?? e.cause})` : ''}`);
  }
}

export function registerViewTests(
  test,
  getApp,
  { origin, word, artifacts, screenshot, expectEqual, expectTrue },
) {
  // Each test starts from a newly loaded home view, whatever the one before left behind.
  const freshApp = async () => {
    const app = getApp();
    await app.navigate(`${origin}/home`);
    await waitFor('the home view', () =>
      app.execute(`return !!document.getElementById('site-title');`),
    );
    return app;
  };

  test('fonts and pictures come from the app origin, and nothing is requested elsewhere', async () => {
    const app = await freshApp();
    await app.execute(RECORD);

    // The calligraphic title, in the shipped running-script face.
    const title = await app.executeAsync(`
      await document.fonts.ready;
      const face = [...document.fonts].find((f) => f.family.replace(/["']/g, '') === '方正行楷繁体');
      if (face && face.status !== 'loaded') await face.load();
      const el = document.getElementById('site-title');
      return { status: face && face.status, family: getComputedStyle(el).fontFamily,
               usable: document.fonts.check('32px "方正行楷繁体"', el.textContent) };`);
    expectEqual(title.status, 'loaded', 'the calligraphic face');
    expectTrue(
      title.family.startsWith('方正行楷繁体') || title.family.startsWith('"方正行楷繁体"'),
      `#site-title's font family: ${title.family}`,
    );
    expectTrue(title.usable, 'the calligraphic face does not hold the title');
    // Wait for one full verse line, for the screenshot.
    await waitFor(
      'a typed verse line',
      async () =>
        (await app.execute(`return document.querySelector('.subtitle').textContent.length;`)) >= 6,
    );
    await screenshot(app, 'views-home.png');

    await step('the detail view', async () => {
      // A look-up from the home view's search box.
      await type(app, 'input[role=combobox]', word);
      await click(app, 'button[aria-label=search]');
      await waitFor('the detail view', async () =>
        (await app.url()).startsWith(`${origin}/detail/`),
      );
      await waitFor('the entries', () =>
        app.execute(`return document.querySelectorAll('h1').length > 0;`),
      );
      await screenshot(app, 'views-detail.png');
    });

    await step('the not-found view', async () => {
      // The not-found view and its picture.
      await pushAddress(app, '/settings');
      const pictures = await waitFor('both pictures', () =>
        app.execute(`
          const images = [document.querySelector('.error-img img'), document.querySelector('.background-img')];
          return images.every((i) => i.complete) && images.map((i) => [new URL(i.src).pathname, i.naturalWidth]);`),
      );
      for (const [path, width] of pictures) expectTrue(width > 0, `${path} did not decode`);
      await grabWindow(app, join(artifacts, 'views-not-found.png'));
    });

    // A reverse look-up with its results and the drawer.
    await step('the reverse lookup view', () => pushAddress(app, '/reverselookup'));
    await waitFor('the reverse lookup view', () =>
      app.execute(`return !!document.querySelector('input:not([role=combobox])');`),
    );
    await step('typing a term', () => type(app, 'input', '數'));
    await step('searching', () => click(app, 'button[aria-label=search]'));
    // The explanatory row is a row too: the results are the rows that hold the term.
    await waitFor('the results', () =>
      app.execute(`return [...document.querySelectorAll('.MuiListItemButton-root')]
        .some((row) => row.textContent.includes('數'));`),
    );
    await step('opening a result', () => click(app, '.MuiListItemButton-root'));
    await waitFor('the drawer', () =>
      app.execute(`return !!document.querySelector('[role=dialog]');`),
    );
    await sleep(400); // the slide-in
    await step("the drawer's screenshot", () =>
      grabWindow(app, join(artifacts, 'views-reverse-lookup.png')),
    );
    await step('closing the drawer', () =>
      app.execute(`document.querySelector('.MuiBackdrop-root').click();`),
    );
    await waitFor('the drawer to close', () =>
      app.execute(`return !document.querySelector('[role=dialog]');`),
    );

    const { requests, refused } = await app.execute(
      `return { requests: window.__requests, refused: window.__refused };`,
    );
    // The engine lists no resource entries for the app's own scheme, only for others; the
    // policy refuses them, and the probe below shows that a refusal is recorded.
    const elsewhere = requests.filter((url) => !url.startsWith(`${origin}/`));
    expectEqual(elsewhere, [], 'requests outside the app origin');
    expectEqual(refused, [], 'requests refused by the content security policy');

    // The recorder sees a request to another origin, and the policy refuses it.
    const probe = await app.executeAsync(`
      const outcome = await fetch('http://127.0.0.1:9/probe').then(() => 'fetched', () => 'failed');
      await new Promise((r) => setTimeout(r, 200));
      return { outcome, refused: window.__refused };`);
    expectEqual(probe.outcome, 'failed', 'a request to another origin');
    expectTrue(
      probe.refused.some((r) => r.startsWith('http://127.0.0.1:9')),
      `the policy did not refuse it: ${JSON.stringify(probe.refused)}`,
    );
  });

  test('the rare-character faces come from the app and only when such a character is drawn', async () => {
    const app = await freshApp();
    // The served pieces (the only faces whose ranges start in the CJK blocks) and how many of
    // them are fetched, in all and among those whose range holds the code point.
    const states = (codePoint) =>
      app.execute(
        `
        const span = (face) => face.unicodeRange.replace(/U\\+/gi, '').split('-').map((h) => parseInt(h, 16));
        const served = [...document.fonts].filter((face) => span(face)[0] >= 0x3400);
        const fetched = served.filter((face) => face.status !== 'unloaded');
        return { declared: served.length, loaded: fetched.length,
                 holding: fetched.filter((face) => span(face)[0] <= arguments[0] && arguments[0] <= span(face)[1]).length };`,
        [codePoint],
      );
    const home = await states(0x2a700);
    expectTrue(home.declared > 0, 'no rare-character face is declared');
    expectEqual(home.loaded, 0, 'rare-character faces fetched on the home view');
    // 𪜀 (U+2A700, extension B): shown in the detail view's field.
    await pushAddress(app, `/detail/${encodeURIComponent('\u{2A700}')}`);
    await waitFor(
      'a face holding U+2A700, loaded',
      async () => (await states(0x2a700)).holding > 0,
    );
  });

  test('zoomed to 150 %, the views stay one window high', async () => {
    const app = await freshApp();
    await pushAddress(app, '/settings');
    await pressButton(app, 'add');
    for (let i = 0; i < 5; i++) await pressButton(app, 'zoomin');
    await sleep(300);
    const states = [];
    for (const address of ['/settings', '/home']) {
      await pushAddress(app, address);
      await sleep(300);
      states.push(
        await app.execute(
          `
          const root = document.documentElement;
          return [arguments[0], root.style.zoom, root.scrollHeight <= root.clientHeight + 1];`,
          [address],
        ),
      );
    }
    await screenshot(app, 'views-home-zoom150.png');
    // Back to normal for what follows.
    await app.execute(`dispatchEvent(new KeyboardEvent('keydown', { key: '0', ctrlKey: true }));`);
    await click(app, 'button[aria-label=add]');
    expectEqual(
      states,
      [
        ['/settings', '1.5', true],
        ['/home', '1.5', true],
      ],
      'zoom, fits the window',
    );
  });

  test('in a window 450 px high the proposals open whole, above the page, at 100 % and 150 %', async () => {
    const app = await freshApp();
    const before = await app.windowRect();
    await app.cmd('POST', '/window/rect', { width: 800, height: 450 });
    const zoom = (key) =>
      app.execute(
        `dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true }));`,
        [key],
      );
    try {
      await waitFor(
        'the smaller window',
        async () => (await app.execute('return innerHeight;')) === 450,
      );
      const placed = [];
      for (const percent of [100, 150]) {
        if (percent === 150) for (let i = 0; i < 5; i++) await zoom('=');
        await app.execute(`
          const field = document.querySelector('input[role=combobox]');
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
          field.dispatchEvent(new Event('input', { bubbles: true }));`);
        await type(app, 'input[role=combobox]', word);
        await waitFor('the proposals', () =>
          app.execute(`return !!document.querySelector('[role=combobox][aria-expanded=true]');`),
        );
        await sleep(200);
        placed.push(
          await app.execute(
            `
            const list = document.querySelector('[role=listbox]');
            const field = document.querySelector('[role=combobox]').getBoundingClientRect();
            const r = list.getBoundingClientRect();
            const view = document.documentElement;
            const inside = r.top >= 0 && r.bottom <= view.clientHeight + 0.5 && r.height > 0;
            const x = r.left + 10;
            const hits = [r.top + 2, r.bottom - 2].map((y) =>
              list.contains(document.elementFromPoint(x, y)));
            // Under the field or above it, at its left edge.
            const touching = Math.abs(r.top - field.bottom) < 4 || Math.abs(r.bottom - field.top) < 4;
            const aligned = Math.abs(r.left - field.left) < 20;
            return [arguments[0], inside, touching && aligned, list.querySelectorAll('[role=option]').length > 0];`,
            [percent],
          ),
        );
        if (percent === 100) {
          // The window's own hit test (zoom changes its units in the engine).
          placed.push(
            await app.execute(`
              const list = document.querySelector('[role=listbox]');
              const r = list.getBoundingClientRect();
              return [r.top + 2, r.bottom - 2].map((y) =>
                list.contains(document.elementFromPoint(r.left + 10, y)));`),
          );
        }
        await screenshot(app, `views-proposals-800x450-${percent}.png`);
      }
      expectEqual(
        placed,
        [
          [100, true, true, true],
          [true, true],
          [150, true, true, true],
        ],
        'zoom, list inside the window, beside the field, rows; first and last row visible',
      );
    } finally {
      await zoom('0');
      await app.cmd('POST', '/window/rect', { width: before.width, height: before.height });
    }
  });

  test('"." and ".." are looked up as words', async () => {
    const app = await freshApp();
    for (const text of ['.', '..']) {
      await pushAddress(app, '/home');
      await waitFor('the home view', () =>
        app.execute(`return !!document.getElementById('site-title');`),
      );
      await type(app, 'input[role=combobox]', text);
      await click(app, 'button[aria-label=search]');
      await waitFor(`the detail view of ${text}`, () =>
        app.execute(`return !document.getElementById('site-title');`),
      );
      const shown = await app.execute(
        `return [location.pathname, document.querySelector('input[role=combobox]').value];`,
      );
      expectEqual(shown[1], text, `the detail view's field (address ${shown[0]})`);
    }
  });
}
