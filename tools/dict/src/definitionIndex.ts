// Writes the reverse look-up index (ExplainChar) into a built dictionary; what it holds and how the
// page knows it is current is in page/data/dictSchema.ts.
import Database from 'better-sqlite3';
import { DEFINITION_INDEX_SQL } from '../../../page/data/dictSchema.ts';

/** Adds (or rebuilds) the reverse look-up index of the dictionary file. */
export function writeDefinitionIndex(file: string): void {
  const db = new Database(file);
  try {
    db.exec(DEFINITION_INDEX_SQL);
    // Building the index merges its segments as it goes, which leaves about 7 MB of free pages.
    db.exec('VACUUM');
  } finally {
    db.close();
  }
}
