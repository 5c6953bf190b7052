// The test harness's own channel to yanhai-cli, which every page test and the browser tests
// rely on: replies must reach the message that asked for them.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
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
    expect(JSON.parse(found)).toEqual({ id: 20, ok: true, payload: [{ n: 32 }] });
    expect(JSON.parse(missing)).toEqual({
      id: 31,
      ok: false,
      payload: 'database ./other.db not opened',
    });
    expect(JSON.parse(failed)).toMatchObject({ id: 41, ok: false });
  });

  it('refuses unsent a message whose reply could not be paired', async () => {
    await expect(channel.send('not json')).rejects.toThrow('cannot be paired: not json');
    await expect(channel.send('{"cmd":"greet","callback":1}')).rejects.toThrow('cannot be paired');
    const good = await channel.send(wire(50, 'plugin:sqlite|open', { path: ':memory:' }));
    expect(JSON.parse(good)).toEqual({ id: 50, ok: true, payload: null });
  });

  it('gets the error reply under the error id of a message the host cannot parse', async () => {
    const reply = await channel.send('{"cmd":"greet","name":"\\ud800","callback":90,"error":91}');
    expect(JSON.parse(reply)).toMatchObject({ id: 91, ok: false });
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
    expect(JSON.parse(count).payload).toEqual([{ n: 32 }]);
  });
});

// A host that answers with a reply no message asked for: the channel fails every waiting call
// and every later one at once, instead of leaving a call unanswered.
it('fails loudly on a reply that pairs with no waiting message', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'yanhai-unpaired-'));
  const host = join(dir, 'host.sh');
  writeFileSync(
    host,
    '#!/bin/sh\nread -r line\necho \'{"id":null,"ok":false,"payload":"?"}\'\ncat >/dev/null\n',
    { mode: 0o755 },
  );
  const channel = startCliChannel({ cwd: dir, cli: host });
  const wire = JSON.stringify({ cmd: 'greet', callback: 1, error: 2 });
  await expect(channel.send(wire)).rejects.toThrow('pairs with no waiting message');
  await expect(channel.send(wire)).rejects.toThrow('pairs with no waiting message');
  await channel.close();
  rmSync(dir, { recursive: true, force: true });
});

it('names the missing executable', () => {
  expect(() => startCliChannel({ cwd: tmpdir(), cli: '/no/such/yanhai-cli' })).toThrow(
    '/no/such/yanhai-cli is missing',
  );
});
