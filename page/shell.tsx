// Mounts the root view, once the dictionary is open (main.tsx).
import { StrictMode, useLayoutEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from './app/router';
import { createSearchBus, SearchBusContext } from './app/searchBus';
import { markStartup } from './startupMarks';
import { App, loadAllViews, loadViewAt } from './views/App';

markStartup('shell');

// Marks the first commit, the frame painted after it, and the frame after the first view's
// fonts and pictures have arrived: the page's final look at start.
function StartupMarks() {
  useLayoutEffect(() => {
    markStartup('rendered');
    requestAnimationFrame(() => setTimeout(() => markStartup('painted')));
    const pictures = [...document.images].map((image) => image.decode().catch(() => {}));
    void Promise.all([document.fonts.ready, ...pictures]).then(() =>
      requestAnimationFrame(() =>
        setTimeout(() => {
          markStartup('content');
          // The first view is complete: now the others' code, off the start's path.
          loadAllViews().catch(() => {});
        }),
      ),
    );
  }, []);
  return null;
}

export async function mountShell() {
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
