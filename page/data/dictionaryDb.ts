import { DatabaseHandle } from './DatabaseHandle';
import { hasHeadwordIndex } from './headwordSearch';

/** Where the dictionary lives, relative to the host's working directory. */
export const DICTIONARY_PATH = './dict.db';

let handle: DatabaseHandle | undefined;

/** Opens the page's one dictionary handle; the page renders only after this succeeded. */
export async function openDictionary(): Promise<DatabaseHandle> {
  handle = await DatabaseHandle.open(DICTIONARY_PATH);
  // Whether completion may use the file's index is asked once, now, without holding up the page.
  void hasHeadwordIndex(handle);
  return handle;
}

/** The open dictionary handle. */
export function dictionary(): DatabaseHandle {
  if (!handle) throw new Error('the dictionary has not been opened');
  return handle;
}
