// Which rows one look-up of the page shows together. The page finds, for a word W, every row whose
// headword is W, its simplified or its traditional form, converted character by character over
// the two parallel lists of page/data/convert.ts (the first position of a character decides).
// The builder reads those lists from the page's own file, so that it can never disagree with it.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

/** The page's conversion module, from this tool's compiled files (out/tools/dict/src). */
export const pageConversionPath = join(
  dirname(fileURLToPath(import.meta.url)),
  '..',
  '..',
  '..',
  '..',
  '..',
  '..',
  'page',
  'data',
  'convert.ts',
);

export interface Conversion {
  toTraditional: (text: string) => string;
  toSimplified: (text: string) => string;
}

/** The list a `const NAME = [ '…', … ].join('')` of the module holds. */
function list(source: string, name: string): string {
  const m = new RegExp(`const ${name} = \\[([^\\]]*)\\]\\.join\\(''\\)`).exec(source);
  if (!m) throw new Error(`${pageConversionPath}: no list ${name}`);
  return [...m[1].matchAll(/'([^']*)'/g)].map((x) => x[1]).join('');
}

/** Position p of one list pairs with position p of the other; a character's first position wins. */
export function conversionOf(source: string): Conversion {
  const simplified = list(source, 'SIMPLIFIED');
  const traditional = list(source, 'TRADITIONAL');
  if (simplified.length !== traditional.length || !simplified.length)
    throw new Error(`${pageConversionPath}: the two lists are not parallel`);
  const firstOccurrence = (from: string, to: string) => {
    const map = new Map<string, string>();
    for (let i = 0; i < from.length; i++) if (!map.has(from[i])) map.set(from[i], to[i]);
    return map;
  };
  // By UTF-16 code unit, as the page converts: astral characters are never listed.
  const convert = (map: Map<string, string>) => (text: string) => {
    let out = '';
    for (const c of text) out += c.length === 1 ? (map.get(c) ?? c) : c;
    return out;
  };
  return {
    toTraditional: convert(firstOccurrence(simplified, traditional)),
    toSimplified: convert(firstOccurrence(traditional, simplified)),
  };
}

let loaded: Conversion | undefined;

/** The page's conversion, read once. */
export function pageConversion(): Conversion {
  loaded ??= conversionOf(readFileSync(pageConversionPath, 'utf8'));
  return loaded;
}

/** The headwords a look-up of a word shows: its simplified form, its traditional form, itself. */
export function shownTogether(word: string, conversion = pageConversion()): string[] {
  return [...new Set([conversion.toSimplified(word), conversion.toTraditional(word), word])];
}
