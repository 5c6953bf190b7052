// Views whose code is fetched apart from the first view's, so that the start evaluates only what
// the home view needs. Once loaded, a view renders at once like any other.
import { useEffect, useSyncExternalStore, type ComponentType } from 'react';

export interface LazyView<P extends object> {
  /** Renders the view, or nothing until its code has arrived. */
  View: ComponentType<P>;
  /** Fetches the view's code; the same promise every time while it is pending or loaded. */
  load(): Promise<void>;
}

export function lazyView<P extends object>(
  fetchView: () => Promise<ComponentType<P>>,
): LazyView<P> {
  let loaded: ComponentType<P> | undefined;
  let pending: Promise<void> | undefined;
  const listeners = new Set<() => void>();
  const subscribe = (listener: () => void) => {
    listeners.add(listener);
    return () => listeners.delete(listener);
  };
  const load = () =>
    (pending ??= fetchView().then(
      (view) => {
        loaded = view;
        for (const listener of [...listeners]) listener();
      },
      (error: unknown) => {
        // A later mount asks again.
        pending = undefined;
        throw error;
      },
    ));
  function View(props: P) {
    const Loaded = useSyncExternalStore(subscribe, () => loaded);
    useEffect(() => {
      if (!loaded) load().catch(() => {});
    }, []);
    return Loaded ? <Loaded {...props} /> : null;
  }
  return { View, load };
}
