// What the in-app benches share: the dictionary read with sqlite3, a seeded sampler, quantiles,
// and the memory of the app's process tree read from /proc.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
// @ts-expect-error the WebDriver client is plain JavaScript
import { Session, waitFor } from '../../host/e2e/webdriver.mjs';

export function sqlite(dictionary: string, sql: string): string[] {
  const out = execFileSync('sqlite3', [dictionary, sql], { maxBuffer: 256 * 1024 * 1024 });
  return out.toString('utf8').split('\n').filter(Boolean);
}

/** Picks from a list by a fixed seed, so two runs measure the same words. */
export function sampler(seed: number) {
  let state = seed >>> 0;
  return <T>(list: readonly T[]): T => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return list[state % list.length];
  };
}

export const quantile = (sorted: number[], q: number) =>
  sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

export interface ProcessMemory {
  pid: number;
  name: string;
  /** MiB */
  rss: number;
  /** MiB */
  pss: number;
}

/** RSS and PSS of `root` and every process below it, in MiB, the root first. */
export function processTree(root: number): ProcessMemory[] {
  const parents = new Map<number, number>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // the process ended meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++)
    for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  const memory: ProcessMemory[] = [];
  for (const pid of tree) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kib = (field: string) =>
        Number(new RegExp(`^${field}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
      memory.push({
        pid,
        name: readFileSync(`/proc/${pid}/comm`, 'utf8').trim(),
        rss: kib('Rss') / 1024,
        pss: kib('Pss') / 1024,
      });
    } catch {
      // the process ended meanwhile
    }
  }
  return memory;
}

export function treeTotal(memory: ProcessMemory[]) {
  return {
    rss: memory.reduce((sum, p) => sum + p.rss, 0),
    pss: memory.reduce((sum, p) => sum + p.pss, 0),
    processes: memory.length,
  };
}

export const ORIGIN = 'app://localhost';

/** The driver's session with the app (host/e2e/webdriver.mjs), as the benches use it. */
export interface AppSession {
  navigate(url: string): Promise<void>;
  url(): Promise<string>;
  execute(script: string, args?: unknown[]): Promise<unknown>;
  executeAsync(body: string, args?: unknown[]): Promise<unknown>;
  delete(): Promise<void>;
}

/**
 * Starts the app through the driver that bench/app/start.sh set up and waits for its home view;
 * `pid` reads the app's process id, which the launcher writes once the app runs.
 */
export async function startApp(script: string): Promise<{ app: AppSession; pid: () => number }> {
  const driverUrl = process.env.YANHAI_DRIVER_URL;
  const work = process.env.YANHAI_BENCH_WORK;
  if (!driverUrl || !work || !process.env.YANHAI_BENCH_DICT) throw new Error(`run ${script}`);
  const statusFile = join(work, 'app.status');
  const launcher = new URL('../../host/e2e/launch.sh', import.meta.url).pathname;
  const app = (await Session.start(driverUrl, {
    binary: launcher,
    args: [statusFile],
  })) as AppSession;
  await waitFor('the home view', async () => (await app.url()) === `${ORIGIN}/home`);
  return { app, pid: () => Number(readFileSync(`${statusFile}.pid`, 'utf8')) };
}
