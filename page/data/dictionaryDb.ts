import { DatabaseHandle } from './DatabaseHandle';

/** Where the dictionary lives, relative to the host's working directory. */
export const DICTIONARY_PATH = './dict.db';

let handle: DatabaseHandle | undefined;

/** Opens the page's one dictionary handle; the page renders only after this succeeded. */
export async function openDictionary(): Promise<DatabaseHandle> {
  handle = await DatabaseHandle.open(DICTIONARY_PATH);
  return handle;
}

/** The open dictionary handle. */
export function dictionary(): DatabaseHandle {
  if (!handle) throw new Error('the dictionary has not been opened');
  return handle;
}
