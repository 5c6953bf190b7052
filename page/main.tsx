import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from './app/router';
import './assets/index.css';
import { openDictionary } from './data/dictionaryDb';
import { App } from './views/App';
import { createSearchBus, SearchBusContext } from './app/searchBus';

// Nothing renders until the dictionary is open; when it cannot be opened the window stays
// empty (the bridge creates a missing file, so this means the host itself failed).
openDictionary().then(
  () => {
    const searchBus = createSearchBus();
    // index.html, built with this script, always holds #root.
    // eslint-disable-next-line @typescript-eslint/no-non-null-assertion
    createRoot(document.getElementById('root')!).render(
      <StrictMode>
        <SearchBusContext value={searchBus}>
          <BrowserRouter>
            <App />
          </BrowserRouter>
        </SearchBusContext>
      </StrictMode>,
    );
  },
  () => {},
);
