// Command line of the builder:
//   node out/src/main.js OUT [SOURCES_DIR] [--classics DIR] [--subset A,B]   builds OUT
//   node out/src/main.js --report DB                                         prints DB's data report
//   node out/src/main.js --figures DB [SOURCES_DIR]                          prints figures read from DB
import { writeFileSync } from 'node:fs';
import { build } from './build.js';
import { fileFigures } from './figures.js';
import { figureLines, readFigureInput } from './readerFigures.js';
import { storedReport } from './report.js';
import { findUnihanDir, readUnihan } from './unihan.js';

const usage = 'usage: build.sh OUT [SOURCES_DIR]  |  report.sh DB [SOURCES_DIR]';

/** Processor time of this process: the build's own cost, whatever else shares the machine. */
function cpuSeconds(): number {
  const u = process.cpuUsage();
  return (u.user + u.system) / 1e6;
}

function main(argv: string[]): number {
  const positional: string[] = [];
  let classicsDir: string | undefined;
  let subset: Set<string> | undefined;
  let printReport = false;
  let printFigures = false;
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--classics') classicsDir = argv[++i];
    else if (a === '--subset') subset = new Set((argv[++i] ?? '').split(',').filter(Boolean));
    else if (a === '--report') printReport = true;
    else if (a === '--figures') printFigures = true;
    else positional.push(a);
  }
  const [out, sourcesDir] = positional;
  if (!out || positional.length > (printReport ? 1 : 2)) {
    console.error(usage);
    return 2;
  }
  if (printFigures) {
    // What the file's rows open on and hold, then what a reader meets first in them.
    console.log(fileFigures(out, sourcesDir));
    console.log(figureLines(readFigureInput(out, readUnihan(findUnihanDir(sourcesDir)))));
    return 0;
  }
  if (printReport) {
    console.log(storedReport(out));
    return 0;
  }
  const s = build({ out, sourcesDir, classicsDir, subset });
  const pct = (n: number) => (s.standard ? ((100 * n) / s.standard).toFixed(1) : '0.0');
  const report = [
    s.report,
    `  standard characters: ${s.standard}; with pinyin, radical and strokes: ${s.standardComplete} (${pct(s.standardComplete)}%);` +
      ` with a Chinese sense: ${s.standardChinese} (${pct(s.standardChinese)}%)`,
    `  build time ${s.seconds.toFixed(1)} s (${cpuSeconds().toFixed(1)} s of processor time)`,
  ].join('\n');
  console.log(report);
  // Kept beside the file for report.sh; the file itself holds the report without the time.
  writeFileSync(`${out}.report`, report + '\n');
  return 0;
}

try {
  process.exitCode = main(process.argv.slice(2));
} catch (e) {
  console.error(`dict: ${e instanceof Error ? e.message : String(e)}`);
  process.exitCode = 1;
}
