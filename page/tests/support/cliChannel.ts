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
  /** Sends one wire message; resolves with the reply line for its callback or error id. */
  send(wire: string): Promise<string>;
  /** Ends the input, waits for the outstanding replies and for the process to exit. */
  close(): Promise<void>;
}

interface Pending {
  resolve(line: string): void;
  reject(error: Error): void;
}

type ReplyId = number | string;

// The reply identifiers a wire message asks for; none when it is not an object with them.
function replyIds(wire: string): ReplyId[] {
  try {
    const message: unknown = JSON.parse(wire);
    if (typeof message !== 'object' || message === null || Array.isArray(message)) return [];
    const { callback, error } = message as { callback?: unknown; error?: unknown };
    return [callback, error].filter(
      (id): id is ReplyId => typeof id === 'number' || typeof id === 'string',
    );
  } catch {
    return [];
  }
}

/** Starts `yanhai-cli invoke` in `cwd` (the folder whose dict.db the page opens). */
export function startCliChannel(options: { cwd: string; cli?: string }): CliChannel {
  const cli = options.cli ?? defaultCli;
  if (!existsSync(cli)) {
    throw new Error(`${cli} is missing: build it with "cmake --build build --target yanhai-cli"`);
  }
  const child = spawn(cli, ['invoke'], { cwd: options.cwd, stdio: ['pipe', 'pipe', 'pipe'] });
  const byId = new Map<ReplyId, Pending>();
  // Messages without reply ids get replies with a null id, in the order they were sent.
  const withoutId: Pending[] = [];
  let stderr = '';
  let ended: Error | undefined;

  // A write after the process died fails here; its close handler reports why.
  child.stdin.on('error', () => {});
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk: string) => (stderr += chunk));

  createInterface({ input: child.stdout }).on('line', (line) => {
    let id: unknown;
    try {
      id = (JSON.parse(line) as { id?: unknown }).id;
    } catch {
      return;
    }
    const pending = id === null ? withoutId.shift() : byId.get(id as ReplyId);
    if (!pending) return;
    for (const [key, value] of byId) if (value === pending) byId.delete(key);
    pending.resolve(line);
  });

  const failAll = (error: Error) => {
    ended = error;
    for (const pending of new Set([...byId.values(), ...withoutId])) pending.reject(error);
    byId.clear();
    withoutId.length = 0;
  };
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
      return new Promise<string>((resolveReply, rejectReply) => {
        const pending = { resolve: resolveReply, reject: rejectReply };
        const ids = replyIds(wire);
        if (ids.length === 0) withoutId.push(pending);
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
