// Writes the tables the page reads (Dictionary, Explain) and the Sources/About tables into a fresh
// file. The file is written beside OUT and renamed over it at the end, so a failed build never
// leaves a half-written dictionary where the app looks for one.
import Database from 'better-sqlite3';
import { readFileSync, renameSync, rmSync } from 'node:fs';
import { TABLE_INDEXES_SQL, TABLES_SQL } from '../../../page/data/dictSchema.ts';
import type { Entry } from './entry.js';
import { type Definition, explainOrder } from './order.js';
import { moeNotice, type SourceInfo } from './sources.js';

export interface Row {
  character: string;
  entry: Entry;
}

/**
 * Writes every row, then the data report that `report` makes from the Explain rows in their
 * order; returns the number of Explain rows and the report.
 */
export function writeDatabase(
  out: string,
  rows: Row[],
  sources: SourceInfo[],
  used: Set<string>,
  report: (definitions: Definition[]) => string,
): { explains: number; report: string } {
  // Named by process, so that two builds of the same file never write into one another.
  const tmp = `${out}.${process.pid}.tmp`;
  rmSync(tmp, { force: true });
  const db = new Database(tmp);
  let explains = 0;
  let definitions: Definition[] = [];
  let text = '';
  try {
    db.pragma('journal_mode = OFF');
    db.pragma('synchronous = OFF');
    db.exec(TABLES_SQL);
    const insertEntry = db.prepare('INSERT INTO Dictionary (id, character, json) VALUES (?, ?, ?)');
    const insertExplain = db.prepare('INSERT INTO Explain (dictionary_id, explain) VALUES (?, ?)');
    const insertSource = db.prepare('INSERT INTO Sources VALUES (?, ?, ?, ?, ?, ?)');
    const insertAbout = db.prepare('INSERT INTO About VALUES (?, ?)');
    db.transaction(() => {
      // Rows in the order given: their keys are the order in which the page shows them.
      rows.forEach((row, i) => insertEntry.run(i + 1, row.character, JSON.stringify(row.entry)));
      // The reverse look-up lists definitions in the order of their key: the glosses that are a
      // headword's own meaning first (歿 "死。", 崩 "天子死曰崩。"), then the other glosses, short
      // definitions, the rest; each rank in the order of the rows.
      definitions = explainOrder(rows);
      for (const d of definitions) {
        insertExplain.run(d.row + 1, d.text);
        explains++;
      }
      for (const s of sources)
        insertSource.run(s.name, s.version, s.licence, s.origin, s.gives, used.has(s.name) ? 1 : 0);
      const about: [string, string][] = [
        ['title', '青简文典 dictionary data'],
        ['builder', 'tools/dict'],
        [
          'licence',
          'Contains CC-CEDICT (CC BY-SA 4.0, MDBG): this database is Adapted Material under CC BY-SA 4.0. ' +
            'Built with the optional 學生字典, 康熙字典 or IDS data it is also covered by their GPL terms. ' +
            "Built with 重編國語辭典修訂本, it holds that dictionary's entries unchanged under CC BY-ND 3.0 TW " +
            '(中華民國教育部), with its notice under the key "' +
            moeNotice.key +
            '"; see the Sources table.',
        ],
        ['entries', String(rows.length)],
        ['explains', String(explains)],
      ];
      // The Ministry requires its notice to travel, unchanged, with its data.
      if (used.has(moeNotice.source))
        about.push([moeNotice.key, readFileSync(moeNotice.path, 'utf8')]);
      text = report(definitions);
      about.push(['report', text]);
      for (const [k, v] of about) insertAbout.run(k, v);
    })();
    db.exec(TABLE_INDEXES_SQL);
    db.close();
  } catch (e) {
    if (db.open) db.close();
    rmSync(tmp, { force: true });
    throw e;
  }
  renameSync(tmp, out);
  return { explains, report: text };
}
