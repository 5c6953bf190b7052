import { invoke, type JsonValue } from './channel.ts';

/** A value bound to one statement parameter. */
export type BindValue = null | boolean | number | string;

/** One statement as the page sends it: its SQL and the values bound to its parameters. */
export interface Statement {
  sql: string;
  values: BindValue[];
}

/** One row of a "select": one member per result-column name. */
export type BridgeRow = Record<string, JsonValue>;

// Replies arrive as JSON, so an object's members are JSON values already.
function isBridgeRow(value: unknown): value is BridgeRow {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The page's client of the host's SQLite bridge, bound to one database path. The bridge knows
 * open databases by their path text, so the handle is nothing but that path. Every operation
 * fails with the bridge's error text when the bridge rejects the command.
 */
export class DatabaseHandle {
  readonly path: string;

  private constructor(path: string) {
    this.path = path;
  }

  /** Opens (creating it if missing) the database at `path`. */
  static async open(path: string): Promise<DatabaseHandle> {
    await invoke('plugin:sqlite|open', { path });
    return new DatabaseHandle(path);
  }

  /** Runs the first statement of `sql` with `values` bound to its parameters; returns its rows. */
  async select(sql: string, values: readonly BindValue[] = []): Promise<BridgeRow[]> {
    const rows = await invoke('plugin:sqlite|select', {
      path: this.path,
      sql,
      values: [...values],
    });
    if (!Array.isArray(rows) || !rows.every(isBridgeRow)) {
      throw new Error('the bridge answered a select without rows');
    }
    return rows;
  }

  /**
   * Without values, runs every statement of `sql`; with values, runs its first statement once,
   * or once per element when `values` is a list of lists.
   */
  execute(sql: string, values?: readonly (BindValue | readonly BindValue[])[]): Promise<unknown> {
    if (values === undefined) return invoke('plugin:sqlite|execute', { path: this.path, sql });
    const bound = values.map((v): JsonValue => (v === null || typeof v !== 'object' ? v : [...v]));
    return invoke('plugin:sqlite|execute2', { path: this.path, sql, values: bound });
  }

  /** Closes the database; the handle is unusable afterwards. */
  close(): Promise<unknown> {
    return invoke('plugin:sqlite|close', { path: this.path });
  }
}
