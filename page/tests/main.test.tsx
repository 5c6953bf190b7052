// Start-up of the page script: it renders only once the dictionary is open.
import { screen } from '@testing-library/react';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { startCliChannel } from './support/cliChannel';
import { pageInvoke } from './support/pageInvoke';

const hostInvoke = window.yanhai!.invoke;

beforeEach(() => {
  document.body.innerHTML = '<div id="root"></div>';
  window.history.replaceState(null, '', '/');
  vi.resetModules();
});

afterEach(() => {
  window.yanhai = { invoke: hostInvoke };
});

it('mounts the app at "/home" after the dictionary opened', async () => {
  await import('../main');
  expect(
    await screen.findByRole('button', { name: 'add' }, { timeout: 10_000 }),
  ).toBeInTheDocument();
  expect(window.location.pathname).toBe('/home');
  // The other views' code arrives after the first view; let it land here, not in the next test.
  await (await import('../views/App')).loadAllViews();
  await new Promise((settle) => setTimeout(settle, 0));
});

it('renders nothing when the dictionary cannot be opened', async () => {
  // A folder named dict.db: the bridge's open fails for real.
  const dir = mkdtempSync(join(tmpdir(), 'yanhai-noopen-'));
  mkdirSync(join(dir, 'dict.db'));
  const channel = startCliChannel({ cwd: dir });
  const invoke = pageInvoke(channel);
  let opened: Promise<unknown> | undefined;
  window.yanhai = {
    invoke: (cmd, args) => {
      const reply = invoke(cmd, args);
      if (cmd === 'plugin:sqlite|open') opened = reply;
      return reply;
    },
  };
  try {
    await import('../main');
    await expect(opened).rejects.toBe('unable to open database file (code 14)');
    await new Promise((settle) => setTimeout(settle, 0));
    expect(document.getElementById('root')).toBeEmptyDOMElement();
    expect(window.location.pathname).toBe('/');
  } finally {
    await channel.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
