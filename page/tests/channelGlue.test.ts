// The host's channel glue on its own, over a stand-in for WebKit's message handler: what it
// sends, and how it settles on replies the host should never give.
import { expect, it } from 'vitest';
import { runGlue } from './support/pageInvoke';

type Invoke = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

// Runs the glue over `postMessage` and returns its invoke and the wire messages it posted.
function glueOver(postMessage: (wire: string) => Promise<unknown>) {
  const wires: string[] = [];
  const scope: { webkit: unknown; yanhai?: { invoke: Invoke } } = {
    webkit: {
      messageHandlers: {
        yanhai: {
          postMessage: (wire: string) => {
            wires.push(wire);
            return postMessage(wire);
          },
        },
      },
    },
  };
  runGlue(scope);
  return { invoke: scope.yanhai!.invoke, wires };
}

// The host's reply for the wire message: `ok` on its callback id, else on its error id.
const answer = (ok: boolean, payload: unknown) => (wire: string) => {
  const { callback, error } = JSON.parse(wire) as { callback: number; error: number };
  return Promise.resolve(JSON.stringify({ id: ok ? callback : error, ok, payload }));
};

it('sends one wire message whose command and reply ids no argument can override', async () => {
  const { invoke, wires } = glueOver(answer(true, 'done'));
  await expect(invoke('greet', { name: 'x', cmd: 'other', callback: 99 })).resolves.toBe('done');
  await expect(invoke('greet', { name: 'y' })).resolves.toBe('done');
  expect(wires.map((wire) => JSON.parse(wire))).toEqual([
    { name: 'x', cmd: 'greet', callback: 1, error: 2 },
    { name: 'y', cmd: 'greet', callback: 3, error: 4 },
  ]);
});

it.each([
  ['an error reply', answer(false, 'no such table: x'), 'no such table: x'],
  [
    'a refusal without reply ids',
    () => Promise.resolve('{"id":null,"ok":false,"payload":"invalid message: not a JSON object"}'),
    'invalid message: not a JSON object',
  ],
  ['a reply that is not JSON', () => Promise.resolve('<html>'), 'malformed reply from the host'],
  [
    'a reply for another call',
    () => Promise.resolve('{"id":77,"ok":true,"payload":1}'),
    'malformed reply from the host',
  ],
  ['a failed post', () => Promise.reject(new Error('handler gone')), 'handler gone'],
])('rejects with a text on %s', async (_case, postMessage, text) => {
  const { invoke } = glueOver(postMessage);
  await expect(invoke('plugin:sqlite|select', {})).rejects.toBe(text);
});

it('rejects arguments that are not JSON without posting them', async () => {
  const { invoke, wires } = glueOver(answer(true, null));
  await expect(invoke('greet', { name: 1n })).rejects.toMatch(/BigInt/);
  expect(wires).toEqual([]);
});

it('keeps a window.yanhai that is already there', () => {
  const own = { invoke: () => Promise.resolve() };
  const scope = {
    webkit: { messageHandlers: { yanhai: { postMessage: answer(true, 1) } } },
    yanhai: own,
  };
  runGlue(scope);
  expect(scope.yanhai).toBe(own);
});
