// Entry documents are untrusted JSON typed as the views expect them; these two helpers keep a
// malformed value (an object where text belongs, a string where a list belongs) from breaking
// the rendering of a whole look-up.

/** A value shown as plain text: strings and numbers as they are, anything else as nothing. */
export function plainText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return '';
}

/** The elements of a list value; anything that is not a list has none. */
export function listOf<T>(value: readonly T[] | null | undefined): readonly T[] {
  return Array.isArray(value) ? value : [];
}
