import { renderHook } from '@testing-library/react';
import { expect, it } from 'vitest';
import { useNewestRequest } from '../app/useNewestRequest';

// A query whose answer the test releases when it likes.
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)));
  return { query: () => promise, resolve, reject };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

it('applies only the answer of the newest request, whatever order the answers come in', async () => {
  const { result } = renderHook(() => useNewestRequest());
  const applied: string[] = [];
  const [older, newer, dropped] = [deferred<string>(), deferred<string>(), deferred<string>()];
  result.current.start(older.query, (answer) => applied.push(answer));
  result.current.start(newer.query, (answer) => applied.push(answer));
  newer.resolve('newer');
  older.resolve('older');
  await settle();
  expect(applied).toEqual(['newer']);

  result.current.start(dropped.query, (answer) => applied.push(answer));
  result.current.drop();
  dropped.resolve('dropped');
  await settle();
  expect(applied).toEqual(['newer']);
});

it('changes nothing when the newest request fails', async () => {
  const { result } = renderHook(() => useNewestRequest());
  const applied: string[] = [];
  const failing = deferred<string>();
  result.current.start(failing.query, (answer) => applied.push(answer));
  failing.reject('no such table: Dictionary (code 1)');
  await settle();
  expect(applied).toEqual([]);
});

it('keeps one guard across renders', () => {
  const { result, rerender } = renderHook(() => useNewestRequest());
  const first = result.current;
  rerender();
  expect(result.current).toBe(first);
});
