// Mounts the root view (App with its router and search bus), once the dictionary is open
// (main.tsx), and after the first view is complete loads the others and warms the engine up.
import { StrictMode, useLayoutEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from './app/router';
import { createSearchBus, SearchBusContext } from './app/searchBus';
import { markStartup } from './startupMarks';
import { App, loadAllViews, loadViewAt } from './views/App';
import { warmUp } from './views/warmUp';

markStartup('app-loaded');

// Marks the first commit, the frame painted after it, and the frame after the first view's
// fonts and pictures have arrived: the page's final look at start.
function StartupMarks() {
  useLayoutEffect(() => {
    markStartup('rendered');
    requestAnimationFrame(() => setTimeout(() => markStartup('painted')));
    // Marks are only measurements: an engine without font or picture decoding promises (a test's
    // DOM) must still get its view, so each wait is taken inside a promise that cannot fail.
    const settled = (wait: () => unknown) =>
      Promise.resolve()
        .then(wait)
        .catch(() => {});
    const pictures = [...document.images].map((image) => settled(() => image.decode()));
    void Promise.all([settled(() => document.fonts.ready), ...pictures]).then(() =>
      requestAnimationFrame(() =>
        setTimeout(() => {
          markStartup('content');
          // The first view is complete: now the others' code, off the start's path, then the
          // engine's warm-up for the first look-ups, when the page is idle.
          loadAllViews()
            .then(whenIdle)
            .then(() => warmUp())
            .catch(() => {});
        }),
      ),
    );
  }, []);
  return null;
}

function whenIdle(): Promise<void> {
  return new Promise((done) => {
    if ('requestIdleCallback' in window) requestIdleCallback(() => done(), { timeout: 1000 });
    else setTimeout(done, 200);
  });
}

export async function mountApp() {
  // A start at another view's address (a reload) draws that view with the first frame.
  await loadViewAt(window.location.pathname);
  const searchBus = createSearchBus();
  // index.html, built with this script, always holds #root.
  // eslint-disable-next-line @typescript-eslint/no-non-null-assertion
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <SearchBusContext value={searchBus}>
        <BrowserRouter>
          <App />
          <StartupMarks />
        </BrowserRouter>
      </SearchBusContext>
    </StrictMode>,
  );
}
