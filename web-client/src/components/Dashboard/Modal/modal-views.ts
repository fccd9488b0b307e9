import { lazyView, type LazyView } from 'src/utils/helpers/lazy-with-retry';

// The dialogs the modal keys open, each its own chunk. Keys whose views belong to features not in
// this build yet (privat, invitations, events, search, ...) have no entry: the registry says so.
export const modalViews: Readonly<Record<string, LazyView<object>>> = {
  project: lazyView(() => import('./SpaceDialog')),
  newList: lazyView(() => import('./ListDialog')),
  task: lazyView(() => import('src/components/Tasks/TaskDialog')),
};
