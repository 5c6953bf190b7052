// The data folder is checked against sources.json before anything is built from it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { tempDir } from './support.js';

// out/tools/dict/test/ → tools/dict/
const dict = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', '..');
const check = (folder: string) =>
  spawnSync('node', [join(dict, 'check-sources.mjs'), folder], { encoding: 'utf8' });

test('a folder with a changed and a missing source file is refused, naming both and their origin', () => {
  const pins = JSON.parse(readFileSync(join(dict, 'sources.json'), 'utf8'));
  const folder = tempDir();
  mkdirSync(join(folder, 'cc-cedict'));
  writeFileSync(join(folder, 'cc-cedict', 'cedict.tsv'), '行\t行\txing2\tto walk\n');
  const run = check(folder);
  assert.equal(run.status, 1);
  assert.match(run.stderr, /cc-cedict\/cedict\.tsv is not the pinned version/);
  assert.match(run.stderr, /shuowen\/shuowen\.jsonl is missing/);
  assert.match(
    run.stderr,
    /說文解字 \(段注\) \(shuowenjiezi\/shuowen 6553a35; from GitHub repository/,
  );
  const named = pins.sources.filter((s: { name: string }) => run.stderr.includes(`${s.name} (`));
  assert.equal(named.length, pins.sources.length, 'every source is named');
});

const data = process.env.DICT_SOURCES;
test('the data folder the build reads holds exactly the pinned files', { skip: !data }, () => {
  assert.ok(data && existsSync(data));
  const run = check(data);
  assert.equal(run.status, 0, run.stderr);
});
