// Command line of the builder: node out/src/main.js OUT [SOURCES_DIR] [--classics DIR] [--subset A,B]
import { build } from './build.js';

function main(argv: string[]): number {
  const positional: string[] = [];
  let classicsDir: string | undefined;
  let subset: Set<string> | undefined;
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--classics') classicsDir = argv[++i];
    else if (a === '--subset') subset = new Set((argv[++i] ?? '').split(',').filter(Boolean));
    else positional.push(a);
  }
  const [out, sourcesDir] = positional;
  if (!out || positional.length > 2) {
    console.error('usage: build.sh OUT [SOURCES_DIR]');
    return 2;
  }
  const s = build({ out, sourcesDir, classicsDir, subset });
  const pct = (n: number) => (s.standard ? ((100 * n) / s.standard).toFixed(1) : '0.0');
  console.log(
    [
      `dict.db: ${s.entries} entries (${s.characters} characters, ${s.words} words), ${s.readings} readings,`,
      `  ${s.senses} senses, ${s.examples} examples, ${s.explains} explain rows, built in ${s.seconds.toFixed(1)} s`,
      `  standard characters: ${s.standard}; with pinyin, radical and strokes: ${s.standardComplete} (${pct(s.standardComplete)}%);` +
        ` with a Chinese sense: ${s.standardChinese} (${pct(s.standardChinese)}%)`,
      `  sources: ${s.sources.join(', ')}`,
    ].join('\n'),
  );
  return 0;
}

try {
  process.exitCode = main(process.argv.slice(2));
} catch (e) {
  console.error(`dict: ${e instanceof Error ? e.message : String(e)}`);
  process.exitCode = 1;
}
