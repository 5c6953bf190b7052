// Node side of the page tests' host channel: one `yanhai-cli invoke` process that answers wire
// messages exactly as the app's host does, over a fixture dictionary.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const fixtureSql = join(repoRoot, 'page/tests/fixtures/dict.sql');
export const defaultCli = join(repoRoot, 'build/bin/yanhai-cli');

/** Creates dir/dict.db afresh from the fixture dictionary and returns its path. */
export function makeFixtureDb(dir: string): string {
  const path = join(dir, 'dict.db');
  rmSync(path, { force: true });
  execFileSync('sqlite3', [path], {
    input: readFileSync(fixtureSql),
    stdio: ['pipe', 'ignore', 'pipe'],
  });
  return path;
}

export interface CliChannel {
  /**
   * Sends one wire message; resolves with the reply line for its callback or error id. A
   * message without integer `callback` and `error` ids is refused unsent: its reply could not
   * be told from another's.
   */
  send(wire: string): Promise<string>;
  /** Ends the input, waits for the outstanding replies and for the process to exit. */
  close(): Promise<void>;
}

interface Pending {
  resolve(line: string): void;
  reject(error: Error): void;
}

// The two reply ids a wire message asks for, or nothing when it lacks either.
function replyIds(wire: string): [number, number] | undefined {
  try {
    const message: unknown = JSON.parse(wire);
    if (typeof message !== 'object' || message === null || Array.isArray(message)) return;
    const { callback, error } = message as { callback?: unknown; error?: unknown };
    if (Number.isSafeInteger(callback) && Number.isSafeInteger(error) && callback !== error) {
      return [callback as number, error as number];
    }
  } catch {
    return;
  }
}

/** Starts `yanhai-cli invoke` in `cwd` (the folder whose dict.db the page opens). */
export function startCliChannel(options: { cwd: string; cli?: string }): CliChannel {
  const cli = options.cli ?? defaultCli;
  if (!existsSync(cli)) {
    throw new Error(`${cli} is missing: build it with "cmake --build build --target yanhai-cli"`);
  }
  const child = spawn(cli, ['invoke'], { cwd: options.cwd, stdio: ['pipe', 'pipe', 'pipe'] });
  const byId = new Map<number, Pending>();
  let stderr = '';
  let ended: Error | undefined;

  // A write after the process died fails here; its close handler reports why.
  child.stdin.on('error', () => {});
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk: string) => (stderr += chunk));

  const failAll = (error: Error) => {
    ended ??= error;
    for (const pending of new Set(byId.values())) pending.reject(ended);
    byId.clear();
  };

  // Replies are paired by id only. One that pairs with no waiting message means the pairing can
  // no longer be trusted: every waiting call fails at once rather than wait for a reply that
  // went astray, and the channel takes no more messages.
  createInterface({ input: child.stdout }).on('line', (line) => {
    let id: unknown;
    try {
      id = (JSON.parse(line) as { id?: unknown }).id;
    } catch {
      id = undefined;
    }
    const pending = typeof id === 'number' ? byId.get(id) : undefined;
    if (!pending) {
      failAll(
        new Error(`${cli} sent a reply that pairs with no waiting message: ${line.slice(0, 300)}`),
      );
      child.stdin.end();
      return;
    }
    for (const [key, value] of byId) if (value === pending) byId.delete(key);
    pending.resolve(line);
  });

  child.on('error', (error) => failAll(new Error(`${cli}: ${error.message}`)));
  const exited = new Promise<void>((resolveExit) => {
    child.on('close', (code, signal) => {
      failAll(new Error(`${cli} ended (${signal ?? `status ${code}`}) ${stderr.trim()}`.trim()));
      resolveExit();
    });
  });

  return {
    send(wire) {
      if (ended) return Promise.reject(ended);
      const ids = replyIds(wire);
      if (!ids) {
        return Promise.reject(
          new Error(
            `a message without two integer reply ids cannot be paired: ${wire.slice(0, 300)}`,
          ),
        );
      }
      if (ids.some((id) => byId.has(id))) {
        return Promise.reject(new Error(`reply ids ${ids.join(', ')} are already waiting`));
      }
      return new Promise<string>((resolveReply, rejectReply) => {
        const pending = { resolve: resolveReply, reject: rejectReply };
        for (const id of ids) byId.set(id, pending);
        child.stdin.write(wire.replace(/\n/g, ' ') + '\n');
      });
    },
    async close() {
      if (!ended) child.stdin.end();
      await exited;
    },
  };
}
