import { mainViewFor, mainViews } from 'src/components/Dashboard/Mainscreen/main-views';
import { categoryFromPath } from './route-kinds';

/** Starts loading the current route's main view, so the dashboard opens on painted content. */
export function preloadRouteChunk(path: string = window.location.pathname): Promise<void> {
  const view = mainViews[mainViewFor(path, categoryFromPath(path))];
  return view.load().then(
    () => undefined,
    () => undefined,
  );
}
