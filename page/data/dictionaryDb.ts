import { DatabaseHandle } from './DatabaseHandle';
import { hasDefinitionIndex } from './definitionIndex';
import { hasHeadwordIndex } from './headwordIndex';

/** Where the dictionary lives, relative to the host's working directory. */
export const DICTIONARY_PATH = './dict.db';

let handle: DatabaseHandle | undefined;

/** Opens the page's one dictionary handle; the page renders only after this succeeded. */
export async function openDictionary(): Promise<DatabaseHandle> {
  handle = await DatabaseHandle.open(DICTIONARY_PATH);
  // Whether completion and reverse look-up may use the file's indexes is asked once, now, without
  // holding up the page.
  void hasHeadwordIndex(handle);
  void hasDefinitionIndex(handle);
  return handle;
}

/** The open dictionary handle. */
export function dictionary(): DatabaseHandle {
  if (!handle) throw new Error('the dictionary has not been opened');
  return handle;
}
