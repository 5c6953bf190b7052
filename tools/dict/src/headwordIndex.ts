// Writes the completion index (HeadwordChar) into a built dictionary; what it holds and how the
// page knows it is current is in page/data/dictSchema.ts.
import Database from 'better-sqlite3';
import { HEADWORD_INDEX_SQL } from '../../../page/data/dictSchema.ts';

/** Adds (or rebuilds) the completion index of the dictionary file. */
export function writeHeadwordIndex(file: string): void {
  const db = new Database(file);
  try {
    db.exec(HEADWORD_INDEX_SQL);
  } finally {
    db.close();
  }
}
