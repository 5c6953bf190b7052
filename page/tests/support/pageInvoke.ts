import type { CliChannel } from './cliChannel';

/**
 * The page's window.yanhai.invoke over a CliChannel: it builds the wire message with two
 * one-shot reply ids as the host's injected script does, resolves with the result and rejects
 * with the error text.
 */
export function pageInvoke(channel: CliChannel) {
  let nextId = 1;
  return async (cmd: string, args: Record<string, unknown>): Promise<unknown> => {
    const callback = nextId++;
    const error = nextId++;
    const line = await channel.send(JSON.stringify({ cmd, callback, error, ...args }));
    const reply = JSON.parse(line) as { id: number; ok: boolean; payload: unknown };
    if (!reply.ok) throw reply.payload;
    return reply.payload;
  };
}
