// Runs before every page test file: the page's host channel is one yanhai-cli process over a
// fresh copy of the fixture dictionary, and the dictionary is opened as the page script does.
import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { openDictionary } from '../../data/dictionaryDb';
import { makeFixtureDb, startCliChannel } from './cliChannel';
import { pageInvoke } from './pageInvoke';

const dir = mkdtempSync(join(tmpdir(), 'yanhai-page-'));
makeFixtureDb(dir);
const channel = startCliChannel({ cwd: dir });

window.yanhai = { invoke: pageInvoke(channel) };

beforeAll(async () => {
  await openDictionary();
});

afterEach(() => {
  cleanup();
});

afterAll(async () => {
  await channel.close();
  rmSync(dir, { recursive: true, force: true });
});
