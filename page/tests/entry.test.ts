import { expect, it } from 'vitest';
import { isPresent } from '../data/entry';

it.each([
  [undefined, false],
  [null, false],
  [false, false],
  [0, false],
  ['', false],
  [[], true],
  [['～心'], true],
  [1, true],
  ['0', true],
  [' ', true],
  [true, true],
  [{}, true],
])('isPresent(%j) is %s', (value, present) => {
  expect(isPresent(value)).toBe(present);
});
