// Measures, in the app itself (WebKitGTK, driven through WebKitWebDriver) over a full-size
// dict.db, each figure from the event to the first frame painted after the page changed:
//   - keystroke -> proposals: typical one- and two-character texts and the busiest characters;
//   - look-up -> entries painted, for typical headwords, and for the classics' common characters
//     (the longest entries) first in the session and again later, each against the engine's
//     floor: the same DOM set at once in the same window, to the painted frame;
//   - reverse look-up of a one-character term -> first result page painted;
// each split into the query alone (the page's statement sent on its own), the page's answer in
// hand (round trip and JSON parse inside the page's own request), the DOM updated (React's render
// and commit; for a look-up also when the result's render started and when its commit ended, the
// previous result's removal included, and then its style and layout) and the frame painted
// (style, layout, paint), with the texts that make the slow tail, and as the baseline of the same
// run one "select 1" round trip plus one frame. Ends with the memory of the app's process tree.
// Prints figures; never fails on speed.
import { afterAll, beforeAll, it } from 'vitest';
import { toSimplified, toTraditional } from '../../page/data/convert';
import type { Statement } from '../../page/data/DatabaseHandle';
import { DEFINITION_INDEX_READY, HEADWORD_INDEX_READY } from '../../page/data/dictSchema';
import { indexedHeadwordStatement, plainHeadwordStatement } from '../../page/data/headwordIndex';
import {
  indexedDefinitionStatement,
  plainDefinitionStatement,
} from '../../page/data/definitionIndex';
import { buildTermSet } from '../../page/data/definitionTerms';
import {
  ORIGIN,
  processTree,
  quantile,
  sampler,
  sqlite as query,
  startApp,
  treeTotal,
  type AppSession,
} from './support';
// @ts-expect-error the WebDriver client is plain JavaScript
import { waitFor } from '../../host/e2e/webdriver.mjs';

const dictionary = process.env.YANHAI_BENCH_DICT!;
const SAMPLES = Number(process.env.SAMPLES ?? 60);
const REVERSE_SAMPLES = Number(process.env.REVERSE_SAMPLES ?? 20);
// The characters a reader of the classics looks up most.
const CLASSICS = [...'之乎者也以而其於為行道仁義禮學說樂長不'];
const SETTLE_MS = 3000;
/** Times the floor of each entry is measured; the median is its floor. */
const FLOOR_TRIES = 3;

let app: AppSession;
let appPid: () => number;

beforeAll(async () => {
  ({ app, pid: appPid } = await startApp('bench/app/run.sh'));
});
afterAll(async () => {
  await app?.delete();
});

const sqlite = (sql: string) => query(dictionary, sql);

function summary(label: string, times: number[], baseline?: number) {
  if (times.length === 0) return `${label.padEnd(46)} n=  0`;
  const sorted = [...times].sort((a, b) => a - b);
  const median = quantile(sorted, 0.5);
  const p95 = quantile(sorted, 0.95);
  const ratio = baseline
    ? `  ${(median / baseline).toFixed(1).padStart(5)}x  p95 ${(p95 / baseline).toFixed(1).padStart(5)}x`
    : '';
  return `${label.padEnd(46)} n=${String(times.length).padStart(3)}  median ${median.toFixed(1).padStart(6)} ms  p95 ${p95.toFixed(1).padStart(6)} ms${ratio}`;
}

// In the page: helpers that start a change and report when the DOM changed and when the first
// frame after it was painted.
const PROBES = `
  const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
  const changed = (target, ready) => new Promise((done) => {
    if (ready()) return done();
    const observer = new MutationObserver(() => {
      if (!ready()) return;
      observer.disconnect();
      done();
    });
    observer.observe(target, { childList: true, subtree: true, characterData: true, attributes: true });
  });
  const setValue = (field, text) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const combobox = () => document.querySelector('[role=combobox]');
  // The drop-down stays in the document while closed: it counts once the field says it is open.
  const shown = () =>
    combobox().getAttribute('aria-expanded') === 'true' && document.querySelector('[role=option]') !== null;
  // When the page had read its answer (the data layer marks it), and how much it showed.
  const split = (start, dom, mark, rows) => {
    const read = performance.getEntriesByName(mark).filter((m) => m.startTime >= start);
    performance.clearMarks(mark);
    return { answer: read.length ? read[read.length - 1].startTime - start : -1, dom, rows };
  };
  const latest = (mark) => performance.getEntriesByName(mark).at(-1)?.startTime ?? -1;
  // The shown result is in the document whole: a long one grows below its first screen right
  // after that is painted, and a reader reads it before the next look-up, whose own change this
  // is not. (A page without these marks is not waited for.)
  const settled = async () => {
    const deadline = performance.now() + 5000;
    while (performance.now() < deadline && latest('yanhai:entries-whole') < latest('yanhai:entries-committed'))
      await painted();
  };
  window.__bench = {
    async baseline() {
      const start = performance.now();
      await window.yanhai.invoke('plugin:sqlite|select', { path: './dict.db', sql: 'select 1', values: [] });
      await painted();
      return performance.now() - start;
    },
    async query(sql, values) {
      const start = performance.now();
      await window.yanhai.invoke('plugin:sqlite|select', { path: './dict.db', sql, values });
      return performance.now() - start;
    },
    async type(text) {
      setValue(combobox(), '');
      await painted();
      const start = performance.now();
      setValue(combobox(), text);
      await changed(document.body, shown);
      const dom = performance.now() - start;
      const rows = Number(document.querySelector('[role=option]').getAttribute('aria-setsize'));
      const result = split(start, dom, 'yanhai:proposals-read', rows);
      await painted();
      return { ...result, painted: performance.now() - start };
    },
    // The next keystroke while the list is open (its first character typed and drawn a moment
    // ago): the list redraws in place, the drop-down does not open.
    async typeOn(first, text) {
      setValue(combobox(), '');
      await painted();
      setValue(combobox(), first);
      await changed(document.body, shown);
      await new Promise((done) => setTimeout(done, 150));
      await painted();
      const listed = () => {
        const option = document.querySelector('[role=option]');
        return option ? option.textContent + '|' + option.getAttribute('aria-setsize') : '';
      };
      const before = listed();
      const start = performance.now();
      setValue(combobox(), text);
      await Promise.race([
        changed(document.body, () => shown() && listed() !== before),
        new Promise((done) => setTimeout(done, 2000)),
      ]);
      const dom = performance.now() - start;
      const rows = Number(document.querySelector('[role=option]').getAttribute('aria-setsize'));
      const result = split(start, dom, 'yanhai:proposals-read', rows);
      await painted();
      return { ...result, painted: performance.now() - start };
    },
    async lookUp(word) {
      await settled();
      setValue(combobox(), word);
      await changed(document.body, shown);
      combobox().dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      await painted();
      const column = document.querySelector('.MuiContainer-disableGutters');
      const before = column.innerHTML;
      const start = performance.now();
      document.querySelector('button[aria-label=search]').click();
      await changed(column, () => column.innerHTML !== before);
      const dom = performance.now() - start;
      const result = split(start, dom, 'yanhai:entries-read', column.querySelectorAll('h1').length);
      const after = (mark) => (latest(mark) >= start ? latest(mark) - start : -1);
      const render = after('yanhai:entries-render');
      const commit = after('yanhai:entries-committed');
      // Style and layout of the change, here rather than in the frame: the frame's own share
      // is what remains of "painted".
      document.body.offsetHeight;
      const laid = performance.now() - start;
      await painted();
      return { ...result, render, commit, laid, painted: performance.now() - start, nodes: column.querySelectorAll('*').length };
    },
    // The engine's floor for what the column shows now (once whole): the same DOM, as HTML,
    // set at once at the top of the same column, to the frame painted after it; then removed.
    // What a look-up costs beyond this is the page's own work (query, parse, render, commit).
    async floor() {
      await settled();
      const column = document.querySelector('.MuiContainer-disableGutters');
      const html = column.innerHTML;
      await painted();
      const start = performance.now();
      const copy = document.createElement('div');
      copy.innerHTML = html;
      column.prepend(copy);
      await painted();
      const ms = performance.now() - start;
      copy.remove();
      await painted();
      return { ms, kb: new Blob([html]).size / 1024 };
    },
    async reverse(text) {
      const field = document.querySelector('input');
      setValue(field, text);
      await painted();
      const column = document.querySelector('.MuiContainer-disableGutters');
      const before = column.innerHTML;
      const start = performance.now();
      document.querySelector('button[aria-label=search]').click();
      await changed(column, () => column.innerHTML !== before);
      const dom = performance.now() - start;
      await painted();
      return { dom, painted: performance.now() - start };
    },
  };`;

async function open(path: string, ready: string) {
  await app.navigate(`${ORIGIN}${path}`);
  await waitFor(`${path}`, () =>
    app.execute(`return document.querySelector('${ready}') !== null;`),
  );
  await app.execute(PROBES);
}

const call = <T>(name: string, ...args: unknown[]) =>
  app.executeAsync(`return window.__bench.${name}(...args);`, args) as Promise<T>;

// Whether the page will use this file's index: the test it makes itself.
const pageUsesIndex = (condition: string) => {
  try {
    return sqlite(`SELECT ${condition}`)[0] === '1';
  } catch {
    return false;
  }
};
const indexed = pageUsesIndex(HEADWORD_INDEX_READY);
// The page's own statement, sent alone.
function suggestStatement(text: string): Statement {
  const forms = [...new Set([toSimplified(text), toTraditional(text)])];
  return (indexed && indexedHeadwordStatement(forms)) || plainHeadwordStatement(forms);
}

it('in-app latency over a full-size dictionary', async () => {
  const words = sqlite('SELECT character FROM Dictionary');
  const counts = new Map<string, number>();
  for (const word of words)
    for (const char of new Set(word)) counts.set(char, (counts.get(char) ?? 0) + 1);
  const busiest = [...counts].sort((a, b) => b[1] - a[1]).slice(0, 3);
  const pick = sampler(20261215);
  const lines = [
    `dict.db: ${words.length} headwords, completion index ${indexed ? 'present' : 'absent'}; ` +
      'the app (WebKitGTK) under Xvfb, 800x600',
  ];

  await open('/detail', '[role=combobox]');
  // The session's first look-ups come a few seconds after start-up, as a reader's do.
  await new Promise((done) => setTimeout(done, SETTLE_MS));
  const baseline: number[] = [];
  for (let i = 0; i < 100; i++) baseline.push(await call<number>('baseline'));
  const base = [...baseline].sort((a, b) => a - b)[baseline.length >> 1];
  lines.push(summary('baseline: select 1 round trip + one frame', baseline));

  const timeQuery = async (statement: Statement, n: number) => {
    const times: number[] = [];
    for (let i = 0; i < n; i++)
      times.push(await call<number>('query', statement.sql, statement.values));
    return times;
  };
  interface Run {
    text: string;
    answer: number;
    dom: number;
    painted: number;
    rows: number;
    query: number;
    nodes?: number;
    render?: number;
    commit?: number;
    laid?: number;
    /** A baseline taken right before this run: on a shared machine the load drifts. */
    near?: number;
  }
  // Each run against a baseline taken just before it, which follows the machine's load.
  const paired = (runs: { painted: number; near?: number }[]) => {
    const ratios = runs
      .filter((r) => r.near)
      .map((r) => r.painted / r.near!)
      .sort((a, b) => a - b);
    if (!ratios.length) return '  (no paired baselines)';
    return `  each against a baseline taken just before it: median ${quantile(ratios, 0.5).toFixed(1)}x, p95 ${quantile(ratios, 0.95).toFixed(1)}x`;
  };
  const near = async <T>(name: string, ...args: unknown[]): Promise<T & { near: number }> => {
    const before = await call<number>('baseline');
    return { ...(await call<T>(name, ...args)), near: before };
  };
  // The figure, its split, and the texts of its slow tail with their own split.
  const report = (label: string, runs: Run[], tail = 0) => {
    const of = (key: 'query' | 'answer' | 'render' | 'commit' | 'dom' | 'laid' | 'painted') =>
      runs.map((r) => r[key] ?? -1).filter((t) => t >= 0);
    lines.push(summary(label, of('painted'), base));
    lines.push(paired(runs));
    lines.push(summary('  query alone', of('query'), base));
    lines.push(summary('  answer read in the page (+ parse)', of('answer'), base));
    if (of('render').length) {
      lines.push(summary('  render of the result started', of('render'), base));
      lines.push(summary('  committed (+ removal of the previous)', of('commit'), base));
    }
    lines.push(summary('  DOM updated (+ render and commit)', of('dom'), base));
    if (of('laid').length) lines.push(summary('  laid out (+ style and layout)', of('laid'), base));
    const slowest = [...runs].sort((a, b) => b.painted - a.painted).slice(0, tail);
    for (const r of slowest)
      lines.push(
        `    slow: ${r.text.padEnd(8, '\u3000')} ${String(r.rows).padStart(5)} ${r.nodes === undefined ? 'rows' : 'headings'}` +
          (r.nodes === undefined ? '' : ` ${String(r.nodes).padStart(5)} nodes`) +
          `  query ${r.query.toFixed(0)}  answer ${r.answer.toFixed(0)}` +
          (r.render === undefined
            ? ''
            : `  render ${r.render.toFixed(0)}  committed ${r.commit!.toFixed(0)}`) +
          `  DOM ${r.dom.toFixed(0)}` +
          (r.laid === undefined ? '' : `  laid out ${r.laid.toFixed(0)}`) +
          `  painted ${r.painted.toFixed(0)} ms`,
      );
  };
  // The reader of the classics: their common characters, the longest entries of the dictionary,
  // each typed into the detail view and searched with its button (the user's path), first of all
  // in the session (the engine has drawn nothing of them yet) and again right after another word.
  // For each, the engine's floor: the same DOM set at once in the same window, to the painted
  // frame (PROBES' floor), and each look-up as a ratio to it.
  const firstTimes: Run[] = [];
  const secondTimes: Run[] = [];
  const floors: { text: string; ms: number; kb: number; first: number; second: number }[] = [];
  const find = (word: string) => ({
    sql: 'SELECT json, character FROM Dictionary WHERE character IN (?, ?, ?) ORDER BY id',
    values: [toSimplified(word), toTraditional(word), word],
  });
  for (const [i, char] of CLASSICS.entries()) {
    const first = await near<Omit<Run, 'text' | 'query'>>('lookUp', char);
    const [query] = await timeQuery(find(char), 1);
    firstTimes.push({ ...first, text: char, query });
    await call('lookUp', CLASSICS[(i + 1) % CLASSICS.length] === char ? '一' : '人');
    const second = await near<Omit<Run, 'text' | 'query'>>('lookUp', char);
    secondTimes.push({ ...second, text: char, query });
    // One setting's frame time moves by several milliseconds from one try to the next; the
    // ratio divides by the median of three.
    const tries: { ms: number; kb: number }[] = [];
    for (let t = 0; t < FLOOR_TRIES; t++)
      tries.push(await call<{ ms: number; kb: number }>('floor'));
    const floor = tries.sort((a, b) => a.ms - b.ms)[FLOOR_TRIES >> 1];
    floors.push({ text: char, ...floor, first: first.painted, second: second.painted });
  }
  const typed = async (label: string, texts: string[], tail = 0) => {
    const runs: Run[] = [];
    for (const text of texts) {
      const t = await near<Omit<Run, 'text' | 'query'>>('type', text);
      const [query] = await timeQuery(suggestStatement(text), 1);
      runs.push({ ...t, text, query });
    }
    report(`keystroke -> proposals painted, ${label}`, runs, tail);
  };

  const sample = Array.from({ length: SAMPLES }, () => [...pick(words)]);
  await typed(
    'typical 1 char',
    sample.map((w) => w[0]),
    4,
  );
  await typed(
    'typical 2 chars',
    sample.filter((w) => w.length > 1).map((w) => w.slice(0, 2).join('')),
    3,
  );
  {
    const runs: Run[] = [];
    for (const w of sample.filter((w) => w.length > 1)) {
      const text = w.slice(0, 2).join('');
      const t = await near<Omit<Run, 'text' | 'query'>>('typeOn', w[0], text);
      const [query] = await timeQuery(suggestStatement(text), 1);
      runs.push({ ...t, text, query });
    }
    report('keystroke -> proposals painted, typing on (list open)', runs, 3);
  }
  const named = new Map(busiest);
  for (const char of ['之', '人']) if (!named.has(char)) named.set(char, counts.get(char) ?? 0);
  for (const [char, n] of named) await typed(`${char} (${n} rows)`, Array(10).fill(char));

  const lookUps: Run[] = [];
  for (let i = 0; i < SAMPLES; i++) {
    const word = pick(words);
    const t = await near<Omit<Run, 'text' | 'query'>>('lookUp', word);
    const find = {
      sql: 'SELECT json, character FROM Dictionary WHERE character IN (?, ?, ?) ORDER BY id',
      values: [toSimplified(word), toTraditional(word), word],
    };
    const [query] = await timeQuery(find, 1);
    lookUps.push({ ...t, text: word, query });
  }
  report('look-up -> entries painted, typical', lookUps, 4);
  report('look-up -> entries painted, classics, first in the session', firstTimes, 3);
  report('look-up -> entries painted, classics, second time', secondTimes, 3);
  lines.push(
    summary(
      "the engine's floor: the same DOM set at once, painted",
      floors.map((f) => f.ms),
      base,
    ),
  );
  const ratios = (key: 'first' | 'second') => {
    const sorted = floors.map((f) => f[key] / f.ms).sort((a, b) => a - b);
    return `median ${quantile(sorted, 0.5).toFixed(2)}x, p95 ${quantile(sorted, 0.95).toFixed(2)}x, max ${sorted.at(-1)!.toFixed(2)}x`;
  };
  lines.push(`  look-up / floor, first in the session: ${ratios('first')}`);
  lines.push(`  look-up / floor, second time:          ${ratios('second')}`);
  for (const f of floors)
    lines.push(
      `    ${f.text}  ${f.kb.toFixed(0).padStart(3)} kB  floor ${f.ms.toFixed(0).padStart(3)} ms` +
        `  first ${f.first.toFixed(0).padStart(4)} ms ${(f.first / f.ms).toFixed(2)}x` +
        `  second ${f.second.toFixed(0).padStart(4)} ms ${(f.second / f.ms).toFixed(2)}x`,
    );

  // The page's reverse statement as it would send it for this file; counting its rows in the
  // database separates the statement's own cost from carrying its rows through the channel.
  const reverseIndexed = pageUsesIndex(DEFINITION_INDEX_READY);
  const reverseStatement = (terms: string[]) =>
    (reverseIndexed && indexedDefinitionStatement(terms)) || plainDefinitionStatement(terms);
  lines.push(`reverse look-up index ${reverseIndexed ? 'present' : 'absent'}`);
  await open('/reverselookup', 'button[aria-label=search]');
  const reverse = {
    dom: [] as number[],
    painted: [] as number[],
    query: [] as number[],
    counted: [] as number[],
    rows: [] as number[],
    near: [] as number[],
    chars: [] as string[],
  };
  for (let i = 0; i < REVERSE_SAMPLES; i++) {
    const char = pick(sample)[0];
    const t = await near<{ dom: number; painted: number }>('reverse', char);
    reverse.chars.push(char);
    reverse.near.push(t.near);
    reverse.dom.push(t.dom);
    reverse.painted.push(t.painted);
    const statement = reverseStatement(buildTermSet(char));
    reverse.query.push(...(await timeQuery(statement, 1)));
    const counted = { ...statement, sql: `SELECT count(*) AS n FROM (${statement.sql})` };
    reverse.counted.push(...(await timeQuery(counted, 1)));
    const count = await app.executeAsync(
      "return window.yanhai.invoke('plugin:sqlite|select', { path: './dict.db', sql: args[0], values: args[1] }).then((rows) => rows[0].n);",
      [counted.sql, counted.values],
    );
    reverse.rows.push(Number(count));
  }
  lines.push(summary('reverse look-up 1 char -> page painted', reverse.painted, base));
  lines.push(paired(reverse.painted.map((painted, i) => ({ painted, near: reverse.near[i] }))));
  lines.push(summary('  query alone', reverse.query, base));
  lines.push(summary('  query, rows counted only', reverse.counted, base));
  lines.push(summary('  DOM updated', reverse.dom, base));
  const rowCounts = [...reverse.rows].sort((a, b) => a - b);
  lines.push(`  rows per look-up: median ${quantile(rowCounts, 0.5)}, max ${rowCounts.at(-1)}`);
  const slowest = reverse.painted
    .map((_, i) => i)
    .sort((a, b) => reverse.painted[b] - reverse.painted[a])
    .slice(0, 3);
  for (const i of slowest)
    lines.push(
      `    slow: ${reverse.chars[i]}  ${String(reverse.rows[i]).padStart(5)} rows  query ${reverse.query[i].toFixed(0)}` +
        `  DOM ${reverse.dom[i].toFixed(0)}  painted ${reverse.painted[i].toFixed(0)} ms`,
    );

  const pid = appPid();
  const memory = treeTotal(processTree(pid));
  lines.push(
    `memory of the app's process tree (${memory.processes} processes): ` +
      `RSS ${memory.rss.toFixed(0)} MiB, PSS ${memory.pss.toFixed(0)} MiB`,
  );
  console.log('\n' + lines.join('\n') + '\n');
});
