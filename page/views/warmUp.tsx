// The session's first look-ups cost more than later ones: the engine has not yet compiled the
// views' code, matched their styles nor rasterised the characters of a long entry in the faces
// it uses. Once the first view is complete, in idle time, the page brings the engine there: it
// draws real long entries through the real view, one window of text at a time, in a layer the
// reader cannot see, then removes them. Any key, click or typing stops it at once.
import { createRoot } from 'react-dom/client';
import { createSearchBus, SearchBusContext } from '../app/searchBus';
import { findEntries } from '../data/dictionary';
import type { Entry } from '../data/entry';
import { EntryList } from './EntryList';

/**
 * The classics' most common characters with long entries: between them their texts hold most of
 * the characters a reader meets, in every face and size an entry draws.
 */
export const WARM_WORDS = ['之', '不', '以'];
/** Windows of text drawn per entry, one a frame. */
const SCREENS = 3;
/** Rest between two frames of drawing, so that the warm-up never holds the page for long. */
const REST_MS = 30;

const USER_EVENTS = ['keydown', 'pointerdown', 'click', 'input', 'wheel'] as const;

function frame(): Promise<void> {
  return new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
}
const rest = () => new Promise((done) => setTimeout(done, REST_MS));

/** Draws WARM_WORDS off sight; resolves when done or stopped by the reader. */
export async function warmUp(words: readonly string[] = WARM_WORDS): Promise<void> {
  let stopped = false;
  const stop = () => {
    stopped = true;
  };
  for (const type of USER_EVENTS) addEventListener(type, stop, { capture: true, once: true });
  const layer = document.createElement('div');
  layer.className = 'warm-up';
  layer.setAttribute('aria-hidden', 'true');
  layer.inert = true;
  document.body.append(layer);
  const root = createRoot(layer);
  const bus = createSearchBus();
  const show = (entries: readonly Entry[]) =>
    root.render(
      <SearchBusContext value={bus}>
        <EntryList entries={entries} timeline={false} />
      </SearchBusContext>,
    );
  try {
    for (const word of words) {
      if (stopped) break;
      const entries = await findEntries(word);
      for (let screen = 0; screen < SCREENS && !stopped; screen++) {
        if (screen === 0) show(entries);
        // The first pass holds one window; the rest of the entry comes after it is painted.
        layer.scrollTop = screen * layer.clientHeight;
        await frame();
        await rest();
      }
    }
  } catch {
    // A warm-up that fails leaves the engine as it was; the reader's look-ups are unchanged.
  } finally {
    root.unmount();
    layer.remove();
    for (const type of USER_EVENTS) removeEventListener(type, stop, { capture: true });
  }
}
