// The calligraphic faces ship cut down to the texts drawn in them: every character of those
// texts must still be in each cut face, or it would show in a fallback font.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import * as texts from '../app/calligraphyTexts';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// Debian's python, which has fonttools (tools/prepare.sh installs it).
const PYTHON = '/usr/bin/python3';
const LIST_CMAP = `
import sys
from fontTools.ttLib import TTFont
print(''.join(chr(c) for c in sorted(TTFont(sys.argv[1]).getBestCmap())))`;

function charactersOf(font: string): Set<string> {
  const path = join(repoRoot, 'page/public/fonts', font);
  if (!existsSync(path)) throw new Error(`${path} is missing: build the page with "npm run build"`);
  return new Set(execFileSync(PYTHON, ['-c', LIST_CMAP, path], { encoding: 'utf8' }).trim());
}

const drawn = new Set(Object.values(texts).flat().join(''));

describe('calligraphic faces', () => {
  it.each(['xingkai.woff2', 'wenkai.woff2'])('%s holds every character of the texts', (font) => {
    const held = charactersOf(font);
    expect([...drawn].filter((c) => !held.has(c))).toEqual([]);
  });
});
