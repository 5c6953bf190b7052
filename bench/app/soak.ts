// A day of use in the app itself (WebKitGTK under Xvfb, driven through WebKitWebDriver) over a
// full-size dict.db: N look-ups (default 3,000) of headwords sampled across the whole dictionary,
// each typed into the detail view's search box and searched with its button, with a reverse
// look-up every 50th and a move home and back every 200th. At fixed marks it prints the RSS and
// PSS of every process of the app's tree, the JavaScript heap after the engine's last collection
// (from its GC log, JSC_logGC, when the engine writes one), the page errors and blank views so
// far, and the look-up times of the stretch. STAY=1 stays on the detail view; PACE=none does not
// wait for each result (the stretch's figure is then the time per look-up started). Prints
// figures; never fails on them.
import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, it } from 'vitest';
import {
  ORIGIN,
  processTree,
  quantile,
  sampler,
  sqlite,
  startApp,
  treeTotal,
  type AppSession,
  type ProcessMemory,
} from './support';
// @ts-expect-error the WebDriver client is plain JavaScript
import { waitFor } from '../../host/e2e/webdriver.mjs';

const dictionary = process.env.YANHAI_BENCH_DICT!;
const gcLog = process.env.YANHAI_BENCH_GC_LOG;
const LOOKUPS = Number(process.env.LOOKUPS ?? 3000);
// POOL=N draws every look-up from the same N headwords: what still grows then is not the caches of
// characters seen for the first time.
const POOL = Number(process.env.POOL ?? 0);
// STAY=1 stays on the detail view for the whole run (no reverse look-up, no move home): what one
// visit of the view keeps per look-up is not let go by leaving it.
const STAY = process.env.STAY === '1';
// PACE=none starts each look-up once its keystroke is drawn, without waiting for its result, as a
// reader who types on does; the last one of each stretch is waited for before the marks are read.
const PACED = process.env.PACE !== 'none';
const REVERSE_EVERY = STAY ? Infinity : 50;
const HOME_EVERY = STAY ? Infinity : 200;
const BATCH = 10;

let app: AppSession;
let appPid: () => number;

beforeAll(async () => {
  ({ app, pid: appPid } = await startApp('bench/app/soak.sh'));
});
afterAll(async () => {
  await app?.delete();
});

// In the page, installed once (the page is never reloaded): counters of page errors, and the
// user's moves, each ending when the frame after the change has been painted.
const PROBES = `
  window.__soak = { errors: 0, firstError: '' };
  const noteError = (what) => {
    if (window.__soak.errors++ === 0) window.__soak.firstError = String(what).slice(0, 300);
  };
  addEventListener('error', (e) => noteError(e.message || e.error));
  addEventListener('unhandledrejection', (e) => noteError(e.reason));
  const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
  const until = async (what, ready, ms = 15000) => {
    const end = performance.now() + ms;
    while (!ready()) {
      if (performance.now() > end)
        throw new Error('timed out waiting for ' + what + ' at ' + location.pathname + ', field "' +
          (document.querySelector('input') || {}).value + '"');
      await new Promise((done) => setTimeout(done, 2));
    }
  };
  const setValue = (field, text) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const button = (label) =>
    [...document.querySelectorAll('button')].find((b) => b.textContent === label);
  const read = (since) =>
    performance.getEntriesByName('yanhai:entries-read').some((m) => m.startTime >= since);
  // A result is shown when the column holds entry headings or the not-found card.
  const column = () => document.querySelector('.MuiContainer-disableGutters');
  const drawn = () => !!column() && !!column().querySelector('h1, .error-content');
  // A look-up whose answer cannot be read (a damaged document) leaves the view as it was: after
  // five seconds it counts as unanswered.
  const search = async (field) => {
    const start = performance.now();
    field.closest('.MuiFormControl-root').querySelector('button[aria-label=search]').click();
    const answered = await until('the entries', () => read(start), 5000).then(() => true, () => false);
    await painted();
    return { ms: performance.now() - start, blank: drawn() ? 0 : 1, unanswered: answered ? 0 : 1 };
  };
  window.__soakMoves = {
    async lookUps(words, paced) {
      const times = [];
      let blank = 0;
      let unanswered = 0;
      if (!paced) {
        // Each search leaves once its keystroke is drawn; only the stretch's last is waited for.
        const start = performance.now();
        let last = start;
        for (const word of words) {
          const field = document.querySelector('input[role=combobox]');
          setValue(field, word);
          await painted();
          last = performance.now();
          field.closest('.MuiFormControl-root').querySelector('button[aria-label=search]').click();
          await painted();
        }
        const answered = await until('the entries', () => read(last), 5000).then(() => true, () => false);
        await painted();
        return {
          times: [(performance.now() - start) / Math.max(1, words.length)],
          blank: drawn() ? 0 : 1,
          unanswered: answered ? 0 : 1,
        };
      }
      for (const word of words) {
        const field = document.querySelector('input[role=combobox]');
        setValue(field, word);
        // The user's next move comes after the keystroke has been drawn.
        await painted();
        const t = await search(field);
        if (t.unanswered) unanswered++;
        else times.push(t.ms);
        blank += t.blank;
      }
      return { times, blank, unanswered };
    },
    async reverse(text) {
      button('反查').click();
      await until('the reverse look-up view', () => location.pathname === '/reverselookup' && document.querySelector('input'));
      const field = document.querySelector('input');
      setValue(field, text);
      await painted();
      field.closest('.MuiFormControl-root').querySelector('button[aria-label=search]').click();
      // The view starts with its explanatory row: the answer replaces it by rows or the card.
      await until(
        'the reverse results',
        () =>
          column() &&
          (column().querySelector('.error-content') ||
            !column().textContent.startsWith('说明')),
        60000,
      );
      await painted();
      button('正查').click();
      await until('the detail view', () => location.pathname === '/detail' && document.querySelector('input[role=combobox]'));
      await painted();
    },
    async homeAndBack(word) {
      button('首頁').click();
      await until('the home view', () => document.getElementById('site-title') && document.querySelector('input[role=combobox]'));
      await painted();
      const field = document.querySelector('input[role=combobox]');
      setValue(field, word);
      await painted();
      const start = performance.now();
      field.closest('.MuiFormControl-root').querySelector('button[aria-label=search]').click();
      await until('the detail view', () => location.pathname.startsWith('/detail/') && read(start));
      await painted();
      const t = { ms: performance.now() - start, blank: drawn() ? 0 : 1 };
      return t;
    },
  };`;

const call = <T>(name: string, ...args: unknown[]) =>
  app.executeAsync(`return window.__soakMoves.${name}(...args);`, args) as Promise<T>;

/** The engine's GC log so far, or undefined when there is none to read. */
function gcLogText(): string | undefined {
  if (!gcLog) return undefined;
  try {
    return readFileSync(gcLog, 'utf8');
  } catch {
    return undefined;
  }
}

/**
 * The size of each JavaScript heap after its newest full or eden collection, in MiB, from the
 * engine's GC log (the page's heap in the web process, and the host's own for the channel).
 */
function heapsAfterLastGc(): string {
  const text = gcLogText();
  if (text === undefined) return 'n/a';
  // JSC ends the line of each collection with "=> <size>kb, ... END]".
  const last = new Map<string, number>();
  for (const [, heap, kb] of text.matchAll(/\[GC<(0x[0-9a-f]+)>:[^\n]*=> (\d+)kb,[^\n]*END\]/g))
    last.set(heap, Number(kb));
  if (last.size === 0) return 'n/a (no collection yet)';
  return [...last.values()]
    .sort((a, b) => b - a)
    .map((kb) => `${(kb / 1024).toFixed(1)}`)
    .join(' + ')
    .concat(' MiB');
}

/** How many eden and full collections the largest JavaScript heap (the page's) has had. */
function collections(): string {
  const text = gcLogText();
  if (text === undefined) return 'n/a';
  const heaps = new Map<string, { eden: number; full: number; peak: number }>();
  for (const [, heap, kb, kind] of text.matchAll(
    /\[GC<(0x[0-9a-f]+)>: START \S+ (\d+)kb => (Eden|Full)Collection/g,
  )) {
    const h = heaps.get(heap) ?? { eden: 0, full: 0, peak: 0 };
    if (kind === 'Full') h.full++;
    else h.eden++;
    h.peak = Math.max(h.peak, Number(kb));
    heaps.set(heap, h);
  }
  const page = [...heaps.values()].sort((a, b) => b.peak - a.peak)[0];
  return page ? `${page.eden} eden, ${page.full} full` : 'none logged';
}

function marksFor(n: number): number[] {
  const marks = new Set([0, 100, 500, 1000]);
  for (let at = 1500; at < n; at += 500) marks.add(at);
  marks.add(n);
  return [...marks].filter((m) => m <= n).sort((a, b) => a - b);
}

const mib = (n: number) => n.toFixed(0).padStart(5);

it('a day of use: memory and page errors over many look-ups', async () => {
  const pick = sampler(20261216);
  const all = sqlite(dictionary, 'SELECT character FROM Dictionary');
  const words = POOL > 0 ? Array.from({ length: POOL }, () => pick(all)) : all;
  const pid = appPid();
  const lines = [
    `dict.db: ${all.length} headwords${POOL > 0 ? `, a pool of ${POOL} of them` : ''}; ${LOOKUPS} look-ups, ` +
      (STAY
        ? 'staying on the detail view'
        : `a reverse look-up every ${REVERSE_EVERY}th, home and back every ${HOME_EVERY}th`) +
      (PACED ? ', each waiting for its result' : ', none waiting for its result (PACE=none)') +
      '; the app (WebKitGTK) under Xvfb',
  ];

  await app.navigate(`${ORIGIN}/detail`);
  await waitFor('the detail view', () =>
    app.execute(`return document.querySelector('input[role=combobox]') !== null;`),
  );
  await app.execute(PROBES);

  const totals: { at: number; rss: number; pss: number }[] = [];
  let stretch: number[] = [];
  let blank = 0;
  let unanswered = 0;
  const report = async (at: number) => {
    const memory: ProcessMemory[] = processTree(pid);
    const total = treeTotal(memory);
    totals.push({ at, rss: total.rss, pss: total.pss });
    const { errors, firstError } = (await app.execute('return window.__soak;')) as {
      errors: number;
      firstError: string;
    };
    const sorted = [...stretch].sort((a, b) => a - b);
    const times = sorted.length
      ? `look-up median ${quantile(sorted, 0.5).toFixed(0)} ms, p95 ${quantile(sorted, 0.95).toFixed(0)} ms`
      : '';
    lines.push(
      `after ${String(at).padStart(5)}: tree RSS ${mib(total.rss)} MiB, PSS ${mib(total.pss)} MiB` +
        ` | ${memory.map((p) => `${p.name} ${p.rss.toFixed(0)}/${p.pss.toFixed(0)}`).join(', ')}` +
        ` | JS heaps ${heapsAfterLastGc()} | page errors ${errors}${errors ? ` (${firstError})` : ''}` +
        `, blank views ${blank}, unanswered ${unanswered} | ${times}`,
    );
    console.log(lines.at(-1));
    stretch = [];
  };

  const marks = marksFor(LOOKUPS);
  await report(0);
  let done = 0;
  let failure = '';
  try {
    while (done < LOOKUPS) {
      const nextMark = marks.find((m) => m > done) ?? LOOKUPS;
      const nextReverse = (Math.floor(done / REVERSE_EVERY) + 1) * REVERSE_EVERY;
      const nextHome = (Math.floor(done / HOME_EVERY) + 1) * HOME_EVERY;
      // One script call runs at most BATCH look-ups: the driver gives a script 30 s.
      const until = Math.min(nextMark, nextReverse, nextHome, done + BATCH);
      const batch = Array.from({ length: until - done }, () => pick(words));
      const result = await call<{ times: number[]; blank: number; unanswered: number }>(
        'lookUps',
        batch,
        PACED,
      );
      stretch.push(...result.times);
      blank += result.blank;
      unanswered += result.unanswered;
      done = until;
      if (done % HOME_EVERY === 0 && done < LOOKUPS) {
        const t = await call<{ ms: number; blank: number }>('homeAndBack', pick(words));
        blank += t.blank;
      } else if (done % REVERSE_EVERY === 0 && done < LOOKUPS) {
        await call('reverse', [...pick(words)][0]);
      }
      if (marks.includes(done)) await report(done);
    }
  } catch (e) {
    failure = e instanceof Error ? e.message : String(e);
    lines.push(`stopped after ${done} look-ups: ${failure}`);
  }

  const at1000 = totals.find((t) => t.at === 1000);
  const last = totals.at(-1);
  if (at1000 && last && last.at > 1000) {
    const per = (key: 'rss' | 'pss') => ((last[key] - at1000[key]) / (last.at - 1000)) * 1000;
    lines.push(
      `growth after the first 1,000 look-ups: RSS ${per('rss').toFixed(1)} MiB, ` +
        `PSS ${per('pss').toFixed(1)} MiB per further 1,000`,
    );
    // The JavaScript heap rises between the engine's rare full collections and falls at each, so
    // the two ends alone depend on where they fall: the slope through every mark says more.
    const later = totals.filter((t) => t.at >= 1000);
    if (later.length >= 3) {
      const slope = (key: 'rss' | 'pss') => {
        const mx = later.reduce((a, t) => a + t.at, 0) / later.length;
        const my = later.reduce((a, t) => a + t[key], 0) / later.length;
        const sxy = later.reduce((a, t) => a + (t.at - mx) * (t[key] - my), 0);
        const sxx = later.reduce((a, t) => a + (t.at - mx) ** 2, 0);
        return (sxy / sxx) * 1000;
      };
      lines.push(
        `growth after the first 1,000 look-ups, fitted through the ${later.length} marks: ` +
          `RSS ${slope('rss').toFixed(1)} MiB, PSS ${slope('pss').toFixed(1)} MiB per further 1,000`,
      );
    }
  }
  lines.push(`collections of the page's JavaScript heap: ${collections()}`);
  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  lines.push(`load average at the end: ${load}`);
  console.log('\n' + lines.join('\n') + '\n');
});
