// Measures, in the built page running in chromium over a full-size dict.db:
//   - keystroke -> proposals painted, for typical one- and two-character texts and for the
//     one-character texts that match the most headwords;
//   - look-up -> entries painted, for typical headwords;
// and, as the baseline of the same run, one bridge round trip of "select 1" plus one frame.
// Each figure is the time from the event to the first frame painted after the page changed.
import { execFileSync } from 'node:child_process';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, it } from 'vitest';
import { startSession, type Session } from '../../page/e2e/harness';

const dictionary = process.env.YANHAI_BENCH_DICT;
const SAMPLES = 100;

let session: Session;
let page: Page;

beforeAll(async () => {
  if (!dictionary)
    throw new Error('set YANHAI_BENCH_DICT to a full-size dict.db (bench/page/run.sh does)');
  session = await startSession({ dictionary });
  page = session.page;
});
afterAll(async () => {
  await session?.close();
});

function headwords(): string[] {
  const out = execFileSync('sqlite3', [dictionary!, 'SELECT character FROM Dictionary'], {
    maxBuffer: 256 * 1024 * 1024,
  });
  return out.toString('utf8').split('\n').filter(Boolean);
}

// A fixed seed, so two runs measure the same words.
function sampler(seed: number) {
  let state = seed >>> 0;
  return <T>(list: readonly T[]): T => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return list[state % list.length];
  };
}

function summary(label: string, times: number[], baseline?: number) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const ratio = baseline ? `  (median ${(at(0.5) / baseline).toFixed(1)}x baseline)` : '';
  return `${label.padEnd(44)} n=${String(times.length).padStart(3)}  median ${at(0.5).toFixed(1).padStart(6)} ms  p95 ${at(0.95).toFixed(1).padStart(6)} ms  max ${sorted.at(-1)!.toFixed(1).padStart(6)} ms${ratio}`;
}

// In the page: helpers that start a change and resolve with the time until the first frame
// painted after the watched element changed.
async function installProbes() {
  await page.evaluate(() => {
    const painted = () =>
      new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done)));
    const changed = (target: Node, ready: () => boolean) =>
      new Promise<void>((done) => {
        if (ready()) return done();
        const observer = new MutationObserver(() => {
          if (!ready()) return;
          observer.disconnect();
          done();
        });
        observer.observe(target, {
          childList: true,
          subtree: true,
          characterData: true,
          attributes: true,
        });
      });
    const field = () => document.querySelector<HTMLInputElement>('[role=combobox]')!;
    const setValue = (text: string) => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      setter.call(field(), text);
      field().dispatchEvent(new Event('input', { bubbles: true }));
    };
    const w = window as unknown as Record<string, unknown>;
    w.__baseline = async () => {
      const start = performance.now();
      await window.yanhai!.invoke('plugin:sqlite|select', {
        path: './dict.db',
        sql: 'select 1',
        values: [],
      });
      await painted();
      return performance.now() - start;
    };
    w.__query = async (sql: string, values: string[]) => {
      const start = performance.now();
      await window.yanhai!.invoke('plugin:sqlite|select', { path: './dict.db', sql, values });
      return performance.now() - start;
    };
    w.__typeText = async (text: string) => {
      setValue('');
      await painted();
      const start = performance.now();
      setValue(text);
      await changed(document.body, () => document.querySelector('[role=option]') !== null);
      await painted();
      const elapsed = performance.now() - start;
      const count = Number(document.querySelector('[role=option]')!.getAttribute('aria-setsize'));
      return { elapsed, count };
    };
    w.__lookUp = async (word: string) => {
      // Put the word into the field and let its completion settle, then press the button.
      setValue(word);
      await changed(document.body, () => document.querySelector('[role=option]') !== null);
      field().dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      await painted();
      const column = document.querySelector('.MuiContainer-disableGutters')!;
      const before = column.innerHTML;
      const start = performance.now();
      document.querySelector<HTMLButtonElement>('button[aria-label=search]')!.click();
      await changed(column, () => column.innerHTML !== before);
      await painted();
      return performance.now() - start;
    };
  });
}

it('page latency over a full-size dictionary', { timeout: 20 * 60 * 1000 }, async () => {
  const words = headwords();
  const counts = new Map<string, number>();
  for (const word of words)
    for (const char of new Set(word)) counts.set(char, (counts.get(char) ?? 0) + 1);
  const busiest = [...counts].sort((a, b) => b[1] - a[1]).slice(0, 3);
  const pick = sampler(20261215);
  const lines = [
    `dict.db: ${words.length} headwords; chromium headless, 800x600, production dist/`,
  ];

  await page.goto(session.origin + '/detail');
  await page.getByRole('combobox').waitFor();
  await installProbes();
  type Probe = (arg?: string) => Promise<number | { elapsed: number; count: number }>;
  const call = (name: string, arg?: string) =>
    page.evaluate(([n, a]) => (window as unknown as Record<string, Probe>)[n!](a), [
      name,
      arg,
    ] as const);
  // The bridge alone, with the statements of the page's data operations (simplified and
  // traditional forms left equal here: the cost is the scan, not the conversion).
  const query = (sql: string, values: string[]) =>
    page.evaluate(
      ([q, v]) =>
        (window as unknown as Record<string, (s: string, v: string[]) => Promise<number>>).__query(
          q,
          v,
        ),
      [sql, values] as const,
    );
  const SUGGEST = 'SELECT character FROM Dictionary WHERE character LIKE ? OR character LIKE ?';
  const FIND = 'SELECT json, character FROM Dictionary WHERE character IN (?, ?, ?) ORDER BY id';

  const baseline: number[] = [];
  for (let i = 0; i < SAMPLES; i++) baseline.push((await call('__baseline')) as number);
  const base = [...baseline].sort((a, b) => a - b)[baseline.length >> 1];
  lines.push(summary('baseline: bridge round trip + one frame', baseline));

  const oneChar: number[] = [];
  const twoChars: number[] = [];
  const oneCharQuery: number[] = [];
  for (let i = 0; i < SAMPLES; i++) {
    const word = [...pick(words)];
    oneChar.push(((await call('__typeText', word[0])) as { elapsed: number }).elapsed);
    oneCharQuery.push(await query(SUGGEST, [`%${word[0]}%`, `%${word[0]}%`]));
    if (word.length > 1) {
      twoChars.push(
        ((await call('__typeText', word.slice(0, 2).join(''))) as { elapsed: number }).elapsed,
      );
    }
  }
  lines.push(summary('keystroke -> proposals, typical 1 character', oneChar, base));
  lines.push(summary('  of which the completion query alone', oneCharQuery, base));
  lines.push(summary('keystroke -> proposals, typical 2 characters', twoChars, base));

  for (const [char] of busiest) {
    const times: number[] = [];
    let shown = 0;
    for (let i = 0; i < 10; i++) {
      const result = (await call('__typeText', char)) as { elapsed: number; count: number };
      times.push(result.elapsed);
      shown = result.count;
    }
    lines.push(summary(`keystroke -> proposals, worst: ${char} (${shown} rows)`, times, base));
    const alone: number[] = [];
    for (let i = 0; i < 10; i++) alone.push(await query(SUGGEST, [`%${char}%`, `%${char}%`]));
    lines.push(summary(`  of which the completion query alone`, alone, base));
  }

  const lookUps: number[] = [];
  const lookUpQueries: number[] = [];
  for (let i = 0; i < SAMPLES; i++) {
    const word = pick(words);
    lookUps.push((await call('__lookUp', word)) as number);
    lookUpQueries.push(await query(FIND, [word, word, word]));
  }
  lines.push(summary('look-up -> entries painted, typical', lookUps, base));
  lines.push(summary('  of which the look-up query alone', lookUpQueries, base));

  console.log('\n' + lines.join('\n') + '\n');
});
