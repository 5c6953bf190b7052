// The address table of App. Matching ignores letter case and accepts one trailing "/"; the
// prefix patterns also match any address that continues them after a "/".

export type Route =
  | { view: 'root' }
  | { view: 'detail'; query?: string }
  | { view: 'home' }
  | { view: 'reverselookup' }
  | { view: 'notfound' };

function matchesPrefix(path: string, prefix: string): boolean {
  return path === prefix || path.startsWith(prefix + '/');
}

// A segment that is not valid percent-encoding is taken as it stands.
function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** Which view the (still percent-encoded) address path shows. */
export function matchRoute(pathname: string): Route {
  const path = pathname.length > 1 && pathname.endsWith('/') ? pathname.slice(0, -1) : pathname;
  const lower = path.toLowerCase();
  if (path === '/') return { view: 'root' };
  const segments = path.split('/');
  // The query is exactly one non-empty segment: decoded here, from the raw address, so that an
  // encoded "/", "?", "#" or "%" in it arrives as itself.
  if (segments[1].toLowerCase() === 'detail' && segments.length >= 3 && segments[2] !== '') {
    return { view: 'detail', query: decodeSegment(segments[2]) };
  }
  if (lower === '/detail') return { view: 'detail' };
  if (matchesPrefix(lower, '/home')) return { view: 'home' };
  if (matchesPrefix(lower, '/reverselookup')) return { view: 'reverselookup' };
  return { view: 'notfound' };
}

/** The address of the detail view for a search text. */
export function detailAddress(text: string): string {
  return '/detail/' + encodeURIComponent(text);
}
