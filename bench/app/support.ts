// What the in-app benches share: the dictionary read with sqlite3, a seeded sampler, quantiles,
// and the memory of the app's process tree read from /proc.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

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
