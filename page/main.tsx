// The page's entry: as little as opening the dictionary needs, so that the open travels to the
// host while the views' code is still being fetched and evaluated. Nothing renders until the
// dictionary is open; when it cannot be opened the window stays empty (the bridge creates a
// missing file, so this means the host itself failed).
import './assets/index.css';
// The rare characters' faces, made by tools/fonts/build.py; each is fetched only when drawn.
import './assets/rareFonts.css';
import roboto400 from '@fontsource/roboto/files/roboto-latin-400-normal.woff2?url';
import roboto500 from '@fontsource/roboto/files/roboto-latin-500-normal.woff2?url';
import roboto700 from '@fontsource/roboto/files/roboto-latin-700-normal.woff2?url';
import { openDictionary } from './data/dictionaryDb';
import { markStartup } from './startupMarks';

markStartup('entry');
const opened = openDictionary();
const app = import('./mountApp');
// The home view's text faces (the stylesheet's own files), fetched now rather than when the first
// render lays text out, so that the first frame is drawn in them and not redrawn once they come.
for (const href of [roboto400, roboto500, roboto700]) {
  const link = document.createElement('link');
  Object.assign(link, { rel: 'preload', as: 'font', type: 'font/woff2', crossOrigin: '', href });
  document.head.append(link);
}
opened.then(
  () => markStartup('open'),
  () => {},
);
Promise.all([app, opened])
  .then(([{ mountApp }]) => mountApp())
  .catch(() => {});
