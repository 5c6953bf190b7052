// Reads the start-up timeline of the app from its performance entries (see timeline.sh).
import { readFileSync } from 'node:fs';
import { Session, waitFor } from '../../host/e2e/webdriver.mjs';

const driverUrl = process.env.YANHAI_DRIVER_URL;
const runs = Number(process.env.RUNS);

// Each step's time in ms since the page's time origin (the web view's load start), plus the
// origin itself as ms since the epoch.
const READ = `
  const marks = performance.getEntriesByType('mark').filter((m) => m.name.startsWith('yanhai:'));
  if (!marks.some((m) => m.name === 'yanhai:content')) return null;
  const [nav] = performance.getEntriesByType('navigation');
  const steps = { 'document served': nav.responseEnd, 'document parsed': nav.domInteractive };
  for (const p of performance.getEntriesByType('paint')) steps[p.name] = p.startTime;
  for (const m of marks) steps[m.name.slice('yanhai:'.length)] = m.startTime;
  const faces = [...document.fonts].filter((f) => f.status !== 'unloaded');
  return { origin: performance.timeOrigin, steps, faces: faces.map((f) => f.family + ' ' + f.weight) };
`;

// Per step: ms from the launch, and ms from the load start (the page's own part, without the
// process and WebDriver start before it).
const samples = new Map();
const fromLoad = new Map();
let faces = [];
for (let i = 0; i < runs; i++) {
  const session = await Session.start(driverUrl, { binary: process.env.YANHAI_LAUNCHER });
  const found = await waitFor('the start-up marks', () => session.executeAsync(READ), 30000, 50);
  const launched = Number(readFileSync(process.env.YANHAI_LAUNCHED, 'utf8'));
  const add = (name, ms) => {
    if (!samples.has(name)) samples.set(name, []);
    if (!fromLoad.has(name)) fromLoad.set(name, []);
    samples.get(name).push(found.origin - launched + ms);
    fromLoad.get(name).push(ms);
  };
  add('load started', 0);
  for (const [name, ms] of Object.entries(found.steps)) add(name, ms);
  faces = found.faces;
  await session.delete();
}

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const rows = [...samples].sort((a, b) => median(a[1]) - median(b[1]));
const f = (x) => x.toFixed(0).padStart(8);
console.log(
  `${'step'.padEnd(28)} ${'from launch: median'.padStart(20)} ${'min'.padStart(8)} ${'max'.padStart(8)}` +
    `  ${'from load start: median'.padStart(24)} ${'min'.padStart(8)} ${'max'.padStart(8)}`,
);
for (const [name, values] of rows) {
  const page = fromLoad.get(name);
  console.log(
    `${name.padEnd(28)} ${f(median(values)).padStart(20)} ${f(Math.min(...values))} ${f(Math.max(...values))}` +
      `  ${f(median(page)).padStart(24)} ${f(Math.min(...page))} ${f(Math.max(...page))}`,
  );
}
console.log(`web fonts loaded at start: ${faces.join(', ')}`);
console.log(
  `${runs} runs; load average ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}. ` +
    "first-paint / first-contentful-paint are WebKit's own paint entries.",
);
