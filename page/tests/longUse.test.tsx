// A day of look-ups on the detail view must not keep what earlier look-ups showed: no earlier
// result's elements, no listener added per look-up, no timeline mark per look-up. Checked through
// weak references after forced collections, against the real bridge.
import { fireEvent, screen, waitFor } from '@testing-library/react';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { DetailPage } from '../views/DetailPage';
import { renderView } from './support/viewTesting';

setFlagsFromString('--expose-gc');
const collect = runInNewContext('gc') as () => void;

// Fixture headwords, each with its first pronunciation, and a word with no entry.
const WORDS: ReadonlyArray<[string, string | null]> = [
  ['一', 'yī'],
  ['行', 'xíng'],
  ['說', 'shuō'],
  ['無此字', null],
  ['一心', 'yī xīn'],
];
const LOOKUPS = 20;
const WARM_UP = 5;

type Target = Pick<EventTarget, 'addEventListener' | 'removeEventListener'>;
let listeners = 0;
const restore: (() => void)[] = [];
// Counts the listeners added to the window and the document and not removed again.
function countListeners(target: Target) {
  const { addEventListener: add, removeEventListener: remove } = target;
  target.addEventListener = function (
    this: Target,
    ...args: Parameters<Target['addEventListener']>
  ) {
    listeners++;
    return add.apply(this, args);
  };
  target.removeEventListener = function (
    this: Target,
    ...args: Parameters<Target['removeEventListener']>
  ) {
    listeners--;
    return remove.apply(this, args);
  };
  restore.push(() => Object.assign(target, { addEventListener: add, removeEventListener: remove }));
}
beforeEach(() => {
  listeners = 0;
  countListeners(window);
  countListeners(document);
});
afterEach(() => {
  for (const undo of restore.splice(0)) undo();
});

async function settle() {
  for (let i = 0; i < 4; i++) {
    await new Promise((resolve) => setTimeout(resolve, 0));
    collect();
  }
}

it('many look-ups keep only the shown result, and no listener or mark per look-up', async () => {
  const { bus } = renderView(<DetailPage />, '/detail');
  const field = screen.getByRole('combobox') as HTMLInputElement;
  let busListeners = 0;
  const { on, off } = bus;
  bus.on = (...args) => (busListeners++, on(...args));
  bus.off = (...args) => (busListeners--, off(...args));

  const shown: WeakRef<Element>[] = [];
  let listenersAfterFirst = 0;
  // The first rounds warm the engine up; what they leave behind once is not growth.
  for (let i = -WARM_UP; i < LOOKUPS; i++) {
    const [word, pronunciation] = WORDS[(i + WARM_UP) % WORDS.length];
    fireEvent.change(field, { target: { value: word } });
    fireEvent.click(screen.getByRole('button', { name: 'search' }));
    await waitFor(() => {
      if (pronunciation === null)
        expect(screen.getByRole('heading', { name: '404' })).toBeVisible();
      else expect(screen.getAllByText(pronunciation).length).toBeGreaterThan(0);
    });
    // What shows the result: the card of entries, or the not-found card.
    const card = document.querySelector('.MuiCard-root');
    expect(card).not.toBeNull();
    if (i >= 0) shown.push(new WeakRef(card!));
    if (i === 0) listenersAfterFirst = listeners;
  }
  await settle();

  const alive = shown.map((ref, i) => (ref.deref() ? i : -1)).filter((i) => i >= 0);
  expect(alive).toEqual([LOOKUPS - 1]);
  expect(listeners).toBe(listenersAfterFirst);
  expect(busListeners).toBe(0);
  for (const mark of ['entries-read', 'entries-render', 'entries-committed', 'entries-whole'])
    expect(performance.getEntriesByName(`yanhai:${mark}`)).toHaveLength(1);
  expect(performance.getEntriesByName('yanhai:proposals-read').length).toBeLessThanOrEqual(1);
}, 120000);
