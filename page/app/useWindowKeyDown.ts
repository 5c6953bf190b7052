import { useEffect, useEffectEvent } from 'react';

/** Calls `onKeyDown` for every key pressed anywhere in the window while the component is mounted. */
export function useWindowKeyDown(onKeyDown: (event: KeyboardEvent) => void): void {
  const handle = useEffectEvent(onKeyDown);
  useEffect(() => {
    const listener = (event: KeyboardEvent) => handle(event);
    window.addEventListener('keydown', listener);
    return () => window.removeEventListener('keydown', listener);
  }, []);
}
