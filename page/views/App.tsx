import { Navigate, useLocation } from '../app/router';
import { BackgroundLayer } from './BackgroundLayer';
import { HomePage } from './HomePage';
import { lazyView } from './lazyView';
import { NotFoundPage } from './NotFoundPage';
import { ToolBox } from './ToolBox';
import { matchRoute, type Route } from '../app/routes';

// The first view at start is the home view; the others, with the widgets only they use, load
// after it (see loadViewAt and loadAllViews).
const detail = lazyView(() => import('./DetailPage').then((module) => module.DetailPage));
const reverseLookup = lazyView(() =>
  import('./ReverseLookupPage').then((module) => module.ReverseLookupPage),
);

/** Loads the code of the view shown at `pathname`, so that it renders with the first frame. */
export function loadViewAt(pathname: string): Promise<void> {
  const { view } = matchRoute(pathname);
  if (view === 'detail') return detail.load();
  if (view === 'reverselookup') return reverseLookup.load();
  return Promise.resolve();
}

/** Loads every view's code, so that moving to any of them later draws it at once. */
export function loadAllViews(): Promise<void> {
  return Promise.all([detail.load(), reverseLookup.load()]).then(() => {});
}

function RoutedView({ route }: { route: Route }) {
  switch (route.view) {
    case 'root':
      return <Navigate to="/home" replace />;
    case 'detail':
      return <detail.View query={route.query} />;
    case 'home':
      return <HomePage />;
    case 'reverselookup':
      return <reverseLookup.View />;
    case 'notfound':
      return <NotFoundPage />;
  }
}

/** The root view: the background, the view the address chooses, and the tool box. */
export function App() {
  const { pathname } = useLocation();
  return (
    <>
      <BackgroundLayer />
      {/* The one landmark around what the view shows, so assistive technology finds it. */}
      <main>
        <RoutedView route={matchRoute(pathname)} />
      </main>
      <ToolBox />
    </>
  );
}
