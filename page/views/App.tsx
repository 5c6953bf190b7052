import { Navigate, useLocation } from '../app/router';
import { BackgroundLayer } from './BackgroundLayer';
import { DetailPage } from './DetailPage';
import { HomePage } from './HomePage';
import { NotFoundPage } from './NotFoundPage';
import { ReverseLookupPage } from './ReverseLookupPage';
import { ToolBox } from './ToolBox';
import { matchRoute, type Route } from '../app/routes';

function RoutedView({ route }: { route: Route }) {
  switch (route.view) {
    case 'root':
      return <Navigate to="/home" replace />;
    case 'detail':
      return <DetailPage query={route.query} />;
    case 'home':
      return <HomePage />;
    case 'reverselookup':
      return <ReverseLookupPage />;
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
      <RoutedView route={matchRoute(pathname)} />
      <ToolBox />
    </>
  );
}
