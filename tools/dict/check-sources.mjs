// Checks a data folder against sources.json before the dictionary is built from it:
//   node tools/dict/check-sources.mjs DATA_FOLDER
// Names every file that is missing or differs from its pinned SHA-256, with the source it belongs
// to and where that source comes from; exits 1 if there is any.
import { createHash } from 'node:crypto';
import { createReadStream, existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const pins = JSON.parse(
  readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'sources.json'), 'utf8'),
);

function sha256(path) {
  return new Promise((resolve, reject) => {
    const hash = createHash('sha256');
    createReadStream(path)
      .on('data', (chunk) => hash.update(chunk))
      .on('end', () => resolve(hash.digest('hex')))
      .on('error', reject);
  });
}

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node tools/dict/check-sources.mjs DATA_FOLDER');
  process.exit(2);
}
const faults = [];
for (const source of pins.sources) {
  const problems = [];
  for (const [file, want] of Object.entries(source.files)) {
    const path = join(folder, source.folder, file);
    if (!existsSync(path)) problems.push(`${source.folder}/${file} is missing`);
    else if ((await sha256(path)) !== want)
      problems.push(`${source.folder}/${file} is not the pinned version (SHA-256 ${want})`);
  }
  if (problems.length)
    faults.push(
      `${source.name} (${source.version}; from ${source.origin}):\n  ${problems.join('\n  ')}`,
    );
}
if (faults.length) {
  console.error(
    `dict: the data folder ${folder} does not hold the pinned sources:\n${faults.join('\n')}`,
  );
  console.error(
    'docs/data.md says how to obtain them; YANHAI_DATA names the folder that holds them.',
  );
  process.exit(1);
}
