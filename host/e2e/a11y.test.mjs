// The accessibility audit (axe-core) of the views in the real window: home, detail, reverse
// look-up with its results and drawer, and not-found. Any violation fails, except the colour the
// views are given on purpose: the kit's "info" colour (#0288d1, 3.85:1 on white) of the entry
// chips, whose contrast is a known exception. Registered by app.test.mjs on its shared session.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

import { waitFor } from './webdriver.mjs';

const axeSource = readFileSync(
  createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
  'utf8',
);

// Runs axe over the document and returns its violations, each rule with the nodes it names and
// whether each node is one of the known exceptions.
const AUDIT = `
  const exception = (rule, element) =>
    rule === 'color-contrast' && !!element && !!element.closest('.MuiChip-colorInfo, .entry-chip-info');
  const result = await axe.run(document, { resultTypes: ['violations'] });
  return result.violations.map((v) => ({
    rule: v.id,
    impact: v.impact,
    nodes: v.nodes.map((n) => {
      const element = document.querySelector(n.target.join(' '));
      return { target: n.target.join(' '), known: exception(v.id, element) };
    }),
  }));`;

function pushAddress(session, address) {
  return session.execute(
    `history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));`,
    [address],
  );
}

export function registerA11yTests(test, getApp, { origin, word, expectEqual }) {
  const audit = async (app, view) => {
    // The audit script is not the page's own: it goes in through the driver, as a test's probe.
    if (!(await app.execute('return typeof window.axe;')).startsWith('object'))
      await app.execute(axeSource);
    const violations = await app.executeAsync(AUDIT);
    const unknown = violations
      .map((v) => ({ ...v, nodes: v.nodes.filter((n) => !n.known) }))
      .filter((v) => v.nodes.length > 0)
      .map((v) => `${view}: ${v.rule} (${v.impact}) on ${v.nodes.map((n) => n.target).join(', ')}`);
    return unknown;
  };

  test('axe finds no violation on the home, detail, reverse look-up and not-found views', async () => {
    const app = getApp();
    const found = [];
    await app.navigate(`${origin}/home`);
    await waitFor('the home view', () =>
      app.execute(`return !!document.getElementById('site-title');`),
    );
    found.push(...(await audit(app, 'home')));

    await pushAddress(app, `/detail/${encodeURIComponent(word)}`);
    await waitFor('the entries', () =>
      app.execute(`return document.querySelectorAll('.MuiCard-root h1').length > 0;`),
    );
    found.push(...(await audit(app, 'detail')));

    await pushAddress(app, '/reverselookup');
    await waitFor('the reverse lookup view', () =>
      app.execute(`return !!document.querySelector('input:not([role=combobox])');`),
    );
    await app.execute(`
      const field = document.querySelector('input');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '數');
      field.dispatchEvent(new Event('input', { bubbles: true }));
      document.querySelector('button[aria-label=search]').click();`);
    await waitFor('the results', () =>
      app.execute(`return [...document.querySelectorAll('.MuiListItemButton-root')]
        .some((row) => row.textContent.includes('數'));`),
    );
    found.push(...(await audit(app, 'reverse look-up')));
    await app.execute(`document.querySelector('.MuiListItemButton-root').click();`);
    await waitFor('the drawer', () =>
      app.execute(`return !!document.querySelector('[role=dialog] h1');`),
    );
    found.push(...(await audit(app, 'reverse look-up, drawer')));
    await app.execute(`document.querySelector('.MuiBackdrop-root').click();`);
    await waitFor('the drawer to close', () =>
      app.execute(`return !document.querySelector('[role=dialog]');`),
    );

    await pushAddress(app, '/settings');
    await waitFor('the not-found view', () =>
      app.execute(`return !!document.querySelector('.error-content');`),
    );
    found.push(...(await audit(app, 'not found')));
    expectEqual(found, [], 'accessibility violations');
  });
}
