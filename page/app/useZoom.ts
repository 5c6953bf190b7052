import { useEffect, useState } from 'react';
import { useWindowKeyDown } from './useWindowKeyDown';

// Page zoom in percent; nothing is kept across runs.
const MIN_ZOOM = 50;
const MAX_ZOOM = 200;
const STEP = 10;
const NORMAL_ZOOM = 100;

export interface Zoom {
  percent: number;
  zoomIn(): void;
  zoomOut(): void;
  reset(): void;
}

function clamp(percent: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, percent));
}

/**
 * Scales the whole page in steps of 10 % between 50 % and 200 %, from the returned callbacks, the
 * keyboard (Ctrl+= or Ctrl++ zooms in, Ctrl+- out, Ctrl+0 back to 100 %) and the mouse wheel with
 * Ctrl held (up zooms in).
 */
export function useZoom(): Zoom {
  const [percent, setPercent] = useState(NORMAL_ZOOM);
  const zoomIn = () => setPercent((p) => clamp(p + STEP));
  const zoomOut = () => setPercent((p) => clamp(p - STEP));
  const reset = () => setPercent(NORMAL_ZOOM);

  useEffect(() => {
    const root = document.documentElement;
    // The engine scales viewport units with the zoom too; the stylesheet divides window-high
    // views by --page-zoom so that they stay exactly one window high.
    if (percent === NORMAL_ZOOM) {
      root.style.removeProperty('zoom');
      root.style.removeProperty('--page-zoom');
    } else {
      root.style.setProperty('zoom', String(percent / 100));
      root.style.setProperty('--page-zoom', String(percent / 100));
    }
  }, [percent]);

  useWindowKeyDown((event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    const change = { '=': STEP, '+': STEP, '-': -STEP, _: -STEP, '0': 0 }[event.key];
    if (change === undefined) return;
    // The web engine would otherwise zoom too, or not at all.
    event.preventDefault();
    setPercent((p) => (change === 0 ? NORMAL_ZOOM : clamp(p + change)));
  });

  // The engine's own wheel zoom would be a second zoom that Ctrl+0 does not undo and the tool box
  // does not show. Not passive, so that it can be prevented.
  useEffect(() => {
    const onWheel = (event: WheelEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.deltaY === 0) return;
      event.preventDefault();
      setPercent((p) => clamp(p + (event.deltaY < 0 ? STEP : -STEP)));
    };
    window.addEventListener('wheel', onWheel, { passive: false });
    return () => window.removeEventListener('wheel', onWheel);
  }, []);

  return { percent, zoomIn, zoomOut, reset };
}
