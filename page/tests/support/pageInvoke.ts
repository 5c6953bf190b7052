import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { CliChannel } from './cliChannel';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

/** The script the host injects at document start: the page half of the command channel. */
export const channelGlue = readFileSync(join(repoRoot, 'host/src/channel/channel_glue.js'), 'utf8');

/** The glue as a shell injects it, called with the channel's key (none in the tests). */
export const channelScript = `(() => {\n${channelGlue}
yanhaiChannel('', window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.yanhai);
})();\n`;

/** Runs the injected glue with `scope` as its window. */
export function runGlue(scope: object): void {
  new Function('window', channelScript)(scope);
}

type Invoke = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

/**
 * The page's window.yanhai.invoke over a CliChannel: the host's own glue script, run over a
 * stand-in for WebKit's `webkit.messageHandlers.yanhai` that posts each wire message to the
 * channel and returns its reply line.
 */
export function pageInvoke(channel: CliChannel): Invoke {
  // The glue defines a frozen, read-only window.yanhai; it is run against a scope of its own so
  // that tests can still replace the page's window.yanhai.
  const scope: { webkit: unknown; yanhai?: { invoke: Invoke } } = {
    webkit: { messageHandlers: { yanhai: { postMessage: (wire: string) => channel.send(wire) } } },
  };
  runGlue(scope);
  if (!scope.yanhai) throw new Error('the channel glue did not define window.yanhai');
  return scope.yanhai.invoke;
}
