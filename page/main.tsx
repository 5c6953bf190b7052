// The page's entry: as little as opening the dictionary needs, so that the open travels to the
// host while the views' code is still being fetched and evaluated. Nothing renders until the
// dictionary is open; when it cannot be opened the window stays empty (the bridge creates a
// missing file, so this means the host itself failed).
import './assets/index.css';
import { openDictionary } from './data/dictionaryDb';
import { markStartup } from './startupMarks';

markStartup('entry');
const opened = openDictionary();
const shell = import('./shell');
opened.then(
  () => markStartup('open'),
  () => {},
);
Promise.all([shell, opened])
  .then(([{ mountShell }]) => mountShell())
  .catch(() => {});
