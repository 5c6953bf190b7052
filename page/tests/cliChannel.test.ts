// The test harness's own channel to yanhai-cli, which every page test and the browser tests
// rely on: replies must reach the message that asked for them.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeFixtureDb, startCliChannel, type CliChannel } from './support/cliChannel';

describe('startCliChannel', () => {
  let dir: string;
  let channel: CliChannel;
  beforeAll(() => {
    dir = mkdtempSync(join(tmpdir(), 'yanhai-channel-'));
    makeFixtureDb(dir);
    channel = startCliChannel({ cwd: dir });
  });
  afterAll(async () => {
    await channel.close();
    rmSync(dir, { recursive: true, force: true });
  });

  const wire = (id: number, cmd: string, args: object) =>
    JSON.stringify({ cmd, callback: id, error: id + 1, ...args });

  it('pairs overlapping replies with their messages by callback and error id', async () => {
    await channel.send(wire(10, 'plugin:sqlite|open', { path: './dict.db' }));
    const [found, missing, failed] = await Promise.all([
      channel.send(
        wire(20, 'plugin:sqlite|select', {
          path: './dict.db',
          sql: 'SELECT count(*) AS n FROM Dictionary',
          values: [],
        }),
      ),
      channel.send(
        wire(30, 'plugin:sqlite|select', { path: './other.db', sql: 'SELECT 1', values: [] }),
      ),
      channel.send(
        wire(40, 'plugin:sqlite|select', { path: './dict.db', sql: 'SELEC', values: [] }),
      ),
    ]);
    expect(JSON.parse(found)).toEqual({ id: 20, ok: true, payload: [{ n: 30 }] });
    expect(JSON.parse(missing)).toEqual({
      id: 31,
      ok: false,
      payload: 'database ./other.db not opened',
    });
    expect(JSON.parse(failed)).toMatchObject({ id: 41, ok: false });
  });

  it('answers a message that is not an object with the reply without an id', async () => {
    const [bad, good] = await Promise.all([
      channel.send('not json'),
      channel.send(wire(50, 'plugin:sqlite|open', { path: ':memory:' })),
    ]);
    expect(JSON.parse(bad)).toMatchObject({ id: null, ok: false });
    expect(JSON.parse(good)).toEqual({ id: 50, ok: true, payload: null });
  });

  it('makes the fixture dictionary afresh, also over an existing one', async () => {
    await channel.send(
      wire(60, 'plugin:sqlite|execute', { path: './dict.db', sql: 'DELETE FROM Dictionary' }),
    );
    expect(makeFixtureDb(dir)).toBe(join(dir, 'dict.db'));
    await channel.send(wire(70, 'plugin:sqlite|open', { path: './dict.db' }));
    const count = await channel.send(
      wire(80, 'plugin:sqlite|select', {
        path: './dict.db',
        sql: 'SELECT count(*) AS n FROM Dictionary',
        values: [],
      }),
    );
    expect(JSON.parse(count).payload).toEqual([{ n: 30 }]);
  });
});

it('names the missing executable', () => {
  expect(() => startCliChannel({ cwd: tmpdir(), cli: '/no/such/yanhai-cli' })).toThrow(
    '/no/such/yanhai-cli is missing',
  );
});
