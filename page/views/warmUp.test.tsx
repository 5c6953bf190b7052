import { afterEach, beforeEach, expect, it } from 'vitest';
import { watchHost } from '../tests/support/viewTesting';
import { warmUp } from './warmUp';

let host: ReturnType<typeof watchHost>;
beforeEach(() => {
  host = watchHost();
  performance.clearMarks();
});
afterEach(() => host.restore());

// The marks of a shown result (the answer read is the data layer's, the same for every caller).
const resultMarks = () =>
  performance
    .getEntriesByType('mark')
    .filter((mark) => /^yanhai:entries-(render|committed|whole)$/.test(mark.name));

it('draws each word through the entry view, then leaves nothing behind', async () => {
  let drawn = 0;
  const observer = new MutationObserver(() => {
    drawn = Math.max(drawn, document.querySelectorAll('.warm-up h1').length);
  });
  observer.observe(document.body, { childList: true, subtree: true });
  await warmUp(['一', '說']);
  observer.disconnect();
  expect(drawn).toBeGreaterThan(0);
  expect(host.selects()).toHaveLength(2);
  expect(document.querySelector('.warm-up')).toBeNull();
  // A reader's look-up is what the timeline marks; the warm-up is none.
  expect(resultMarks()).toEqual([]);
});

it('stops at the first key the reader presses', async () => {
  const done = warmUp(['一', '說', '人']);
  dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
  await done;
  expect(host.selects().length).toBeLessThanOrEqual(1);
  expect(document.querySelector('.warm-up')).toBeNull();
});
