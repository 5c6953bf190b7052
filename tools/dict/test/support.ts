// Shared helpers of the builder's tests: where the sources are, a checker of entry documents, and
// small database readers.
import Database from 'better-sqlite3';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Statement } from '../../../page/data/DatabaseHandle.ts';
import {
  indexedDefinitionStatement,
  plainDefinitionStatement,
} from '../../../page/data/definitionIndex.ts';

// out/tools/dict/test/ → tools/dict/
export const toolDir = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', '..');
export const repoRoot = resolve(toolDir, '..', '..');

/** The optional sources folder: $DICT_SOURCES, else ../shared/data beside the repository. */
export const sourcesDir = (() => {
  const dir = process.env.DICT_SOURCES ?? resolve(repoRoot, '..', 'shared', 'data');
  return existsSync(join(dir, 'shuowen')) ? dir : undefined;
})();

const made: string[] = [];
process.on('exit', () => made.forEach((dir) => rmSync(dir, { recursive: true, force: true })));

/** A fresh temporary folder, removed when the test process ends. */
export function tempDir(): string {
  const dir = mkdtempSync(join(tmpdir(), 'yanhai-dict-'));
  made.push(dir);
  return dir;
}

export interface Row {
  id: number;
  character: string;
  json: string | null;
}

export function readRows(path: string): Row[] {
  const db = new Database(path, { readonly: true });
  try {
    return db.prepare('SELECT id, character, json FROM Dictionary ORDER BY id').all() as Row[];
  } finally {
    db.close();
  }
}

export function query<T>(path: string, sql: string, ...values: unknown[]): T[] {
  const db = new Database(path, { readonly: true });
  try {
    return db.prepare(sql).all(...values) as T[];
  } finally {
    db.close();
  }
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
const nonEmpty = (v: unknown) => typeof v === 'string' && v.length > 0;

function checkKeys(
  where: string,
  v: Record<string, unknown>,
  allowed: string[],
  problems: string[],
) {
  for (const k of Object.keys(v))
    if (!allowed.includes(k)) problems.push(`${where}: unexpected key ${k}`);
}

function checkStrings(where: string, v: unknown, problems: string[]) {
  if (!Array.isArray(v) || !v.every(nonEmpty))
    problems.push(`${where}: not a list of non-empty strings`);
}

function checkSense(where: string, s: unknown, sub: boolean, problems: string[]) {
  if (!isObject(s)) return void problems.push(`${where}: not an object`);
  checkKeys(
    where,
    s,
    sub ? ['type', 'explain', 'examples'] : ['type', 'explain', 'examples', 'subcontent'],
    problems,
  );
  if (!nonEmpty(s.explain)) problems.push(`${where}: explain missing or empty`);
  if ('type' in s && !nonEmpty(s.type)) problems.push(`${where}: empty type`);
  if ('examples' in s) checkStrings(`${where}.examples`, s.examples, problems);
  if ('subcontent' in s) {
    if (!Array.isArray(s.subcontent)) problems.push(`${where}: subcontent not a list`);
    else s.subcontent.forEach((x, i) => checkSense(`${where}.subcontent[${i}]`, x, true, problems));
  }
}

/**
 * Problems of one document against the entry-document types: wrong types, unknown keys, and
 * optional values written as empty strings or zero (the page would treat those as absent).
 */
export function documentProblems(json: string | null): string[] {
  const problems: string[] = [];
  if (json === null) return problems;
  let doc: unknown;
  try {
    doc = JSON.parse(json);
  } catch {
    return ['not JSON'];
  }
  if (!isObject(doc)) return ['not an object'];
  checkKeys('entry', doc, ['blocks', 'prefix', 'related', 'link'], problems);
  if ('prefix' in doc) checkStrings('prefix', doc.prefix, problems);
  if ('related' in doc) checkStrings('related', doc.related, problems);
  if ('link' in doc && !nonEmpty(doc.link)) problems.push('link: empty or not a string');
  if ('blocks' in doc) {
    if (!Array.isArray(doc.blocks)) return [...problems, 'blocks: not a list'];
    doc.blocks.forEach((b, i) => {
      const w = `blocks[${i}]`;
      if (!isObject(b)) return void problems.push(`${w}: not an object`);
      checkKeys(w, b, ['header', 'content'], problems);
      const h = b.header;
      if (!isObject(h)) problems.push(`${w}.header missing`);
      else {
        checkKeys(
          `${w}.header`,
          h,
          ['character', 'pronunciation', 'radical', 'strokes', 'struct', 'variant'],
          problems,
        );
        if (!nonEmpty(h.character)) problems.push(`${w}.header.character empty`);
        if (typeof h.pronunciation !== 'string') problems.push(`${w}.header.pronunciation missing`);
        for (const k of ['radical', 'struct', 'variant'])
          if (k in h && !nonEmpty(h[k])) problems.push(`${w}.header.${k} empty`);
        if ('strokes' in h && !(typeof h.strokes === 'number' && h.strokes > 0))
          problems.push(`${w}.header.strokes not a positive number`);
      }
      if (!Array.isArray(b.content)) return void problems.push(`${w}.content not a list`);
      b.content.forEach((g, j) => {
        if (!Array.isArray(g) || g.length === 0)
          problems.push(`${w}.content[${j}]: not a non-empty list`);
        else g.forEach((s, k) => checkSense(`${w}.content[${j}][${k}]`, s, false, problems));
      });
    });
  }
  return problems;
}

/** What the page's lookupFromEntry makes of a chip: every run of tildes becomes the headword. */
export const expandChip = (chip: string, headword: string) => chip.replace(/～+/g, headword);

export interface Doc {
  blocks?: {
    header: { character: string; pronunciation: string; variant?: string; struct?: string };
    content: {
      type?: string;
      explain: string;
      examples?: string[];
      subcontent?: { type?: string; explain: string }[];
    }[][];
  }[];
  prefix?: string[];
  related?: string[];
  link?: string;
}

/**
 * The page's plain and indexed reverse look-up statements for the terms, as it sends them; the
 * indexed one only where the page would use it (a term of wildcards alone is looked up plainly).
 */
export function reverseStatements(terms: string[]): Statement[] {
  const indexed = indexedDefinitionStatement(terms);
  return [plainDefinitionStatement(terms), ...(indexed ? [indexed] : [])];
}
