// A history router of our own: the page needs only the current address, a way to push or
// replace one, and a redirect. Matching lives in routes.ts; this file only tracks the address.
import { createContext, useContext, useLayoutEffect, useState, useSyncExternalStore } from 'react';
import type { ReactNode } from 'react';

export interface Location {
  pathname: string;
  search: string;
  hash: string;
}

export interface NavigateOptions {
  replace?: boolean;
}

export type NavigateFunction = (to: string, options?: NavigateOptions) => void;

/** A source of addresses: the window's history, or a list kept in memory for tests. */
interface History {
  location(): Location;
  go(to: string, replace: boolean): void;
  subscribe(listener: () => void): () => void;
}

interface Router {
  location: Location;
  navigate: NavigateFunction;
}

const RouterContext = createContext<Router | null>(null);

// Splits an address as given, without normalising its path (a memory history keeps it as pushed).
function parse(address: string): Location {
  const hashAt = address.indexOf('#');
  const hash = hashAt < 0 ? '' : address.slice(hashAt);
  const rest = hashAt < 0 ? address : address.slice(0, hashAt);
  const searchAt = rest.indexOf('?');
  return {
    pathname: searchAt < 0 ? rest : rest.slice(0, searchAt),
    search: searchAt < 0 ? '' : rest.slice(searchAt),
    hash,
  };
}

// The window's address drops "." and ".." segments ("/detail/." becomes "/detail/"), yet they
// are words the detail view must receive. Each entry therefore keeps the path as pushed in its
// history state, and that path counts as long as it still resolves to the window's address.
function pushedPathname(): string {
  const { pathname } = window.location;
  const state: unknown = window.history.state;
  if (typeof state !== 'object' || state === null || !('path' in state)) return pathname;
  const path = state.path;
  if (typeof path !== 'string') return pathname;
  return new URL(path, window.location.origin).pathname === pathname ? path : pathname;
}

function createBrowserHistory(): History {
  const listeners = new Set<() => void>();
  let cached: Location | undefined;
  const notify = () => {
    cached = undefined;
    for (const listener of [...listeners]) listener();
  };
  return {
    location() {
      const { search, hash } = window.location;
      const pathname = pushedPathname();
      // A stable object while the address stays the same, as useSyncExternalStore requires.
      if (
        !cached ||
        cached.pathname !== pathname ||
        cached.search !== search ||
        cached.hash !== hash
      )
        cached = { pathname, search, hash };
      return cached;
    },
    go(to, replace) {
      const state = { path: parse(to).pathname };
      if (replace) window.history.replaceState(state, '', to);
      else window.history.pushState(state, '', to);
      notify();
    },
    subscribe(listener) {
      listeners.add(listener);
      window.addEventListener('popstate', notify);
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0) window.removeEventListener('popstate', notify);
      };
    },
  };
}

function createMemoryHistory(initialEntries: string[]): History {
  const listeners = new Set<() => void>();
  const entries = initialEntries.length ? initialEntries.map(parse) : [parse('/')];
  let index = entries.length - 1;
  return {
    location: () => entries[index],
    go(to, replace) {
      const next = parse(to);
      if (replace) entries[index] = next;
      else {
        entries.splice(index + 1, entries.length, next);
        index = entries.length - 1;
      }
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

function HistoryRouter({ history, children }: { history: History; children: ReactNode }) {
  const location = useSyncExternalStore(history.subscribe, history.location);
  const [navigate] = useState(() => {
    const navigate: NavigateFunction = (to, options = {}) =>
      history.go(to, options.replace ?? false);
    return navigate;
  });
  return <RouterContext value={{ location, navigate }}>{children}</RouterContext>;
}

/** Routes by the window's own history. */
export function BrowserRouter({ children }: { children: ReactNode }) {
  const [history] = useState(createBrowserHistory);
  return <HistoryRouter history={history}>{children}</HistoryRouter>;
}

/** Routes by a history held in memory, starting at the last of `initialEntries`. */
export function MemoryRouter({
  initialEntries = ['/'],
  children,
}: {
  initialEntries?: string[];
  children: ReactNode;
}) {
  const [history] = useState(() => createMemoryHistory(initialEntries));
  return <HistoryRouter history={history}>{children}</HistoryRouter>;
}

function useRouter(): Router {
  const router = useContext(RouterContext);
  if (!router) throw new Error('a view was rendered outside a router');
  return router;
}

/** The current address. */
export function useLocation(): Location {
  return useRouter().location;
}

/** Pushes an address onto the history, or replaces the current one. */
export function useNavigate(): NavigateFunction {
  return useRouter().navigate;
}

/** Moves to `to` as soon as it is rendered, before anything is painted at the old address. */
export function Navigate({ to, replace = false }: { to: string; replace?: boolean }) {
  const navigate = useNavigate();
  useLayoutEffect(() => navigate(to, { replace }), [navigate, to, replace]);
  return null;
}
