// A look-up in the installed dictionary through WebKitWebDriver: the driver starts
// $YANHAI_LAUNCHER (the installed launcher, with the automation build of the same sources as its
// program), which starts in the installed dictionary's folder. Prints what it saw as one JSON
// line, or throws.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { Session, waitFor } from '../../host/e2e/webdriver.mjs';

const ORIGIN = 'app://localhost';
const WORD = process.argv[2];
const statusFile = join(process.env.YANHAI_E2E_WORK, 'lookup.status');
const launch = new URL('../../host/e2e/launch.sh', import.meta.url).pathname;

async function element(session, css) {
  const found = await session.cmd('POST', '/element', { using: 'css selector', value: css });
  return Object.values(found)[0];
}

const session = await Session.start(process.env.YANHAI_DRIVER_URL, {
  binary: launch,
  args: [statusFile, process.env.YANHAI_LAUNCHER],
});
try {
  await waitFor('the home view', async () => (await session.url()) === `${ORIGIN}/home`);
  const title = await session.title();
  const home = await waitFor('the home view', () =>
    session.execute(`return document.querySelector('input[role=combobox]') !== null;`),
  );
  // The home view once its typed verse has begun, for the picture of the installed program's.
  await waitFor(
    'a typed verse',
    async () =>
      (await session.execute(
        `return document.querySelector('.subtitle')?.textContent.length ?? 0;`,
      )) >= 2,
  );
  const artifacts = process.env.YANHAI_ARTIFACTS;
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(join(artifacts, 'driven-home.png'), await session.screenshot());
  // Where the verse is typed: the one part of the home view that changes by the moment.
  const verse = await session.execute(
    `const r = document.querySelector('.subtitle').parentElement.getBoundingClientRect();
     return [r.left, r.top, r.right, r.bottom].map(Math.round);`,
  );
  const input = await element(session, 'input[role=combobox]');
  await session.cmd('POST', `/element/${input}/value`, { text: WORD });
  const button = await element(session, 'button[aria-label=search]');
  await session.cmd('POST', `/element/${button}/click`, {});
  await waitFor('the detail view', async () =>
    (await session.url()).startsWith(`${ORIGIN}/detail/`),
  );
  const entries = await waitFor(
    'the entries',
    () => session.execute(`return document.querySelectorAll('.entry-item').length;`),
    30000,
  );
  const text = await session.execute('return document.body.innerText;');
  writeFileSync(join(artifacts, 'installed-detail.png'), await session.screenshot());
  console.log(
    JSON.stringify({
      title,
      home,
      verse,
      url: await session.url(),
      entries,
      hasWord: text.includes(WORD),
    }),
  );
} finally {
  await session.delete().catch(() => {});
}
