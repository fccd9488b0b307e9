import { lazyView } from 'src/utils/helpers/lazy-with-retry';

// Each section of the dashboard is its own chunk.
export const mainViews = {
  Home: lazyView(() => import('./Home')),
  Tasks: lazyView(() => import('./Tasks')),
  Docs: lazyView(() => import('./Docs')),
  Files: lazyView(() => import('./Files')),
  Meets: lazyView(() => import('./Meets')),
  Profile: lazyView(() => import('./Profile')),
  ChatFull: lazyView(() => import('../Chat/ChatFull')),
};

export type MainViewName = keyof typeof mainViews;

/** The main view a dashboard path shows: chats, else the section named by the category. */
export function mainViewFor(path: string, category: string | undefined): MainViewName {
  if (path.includes('/chats')) return 'ChatFull';
  switch (category) {
    case 'profile':
      return 'Profile';
    case 'tasks':
      return 'Tasks';
    case 'docs':
      return 'Docs';
    case 'files':
      return 'Files';
    case 'meets':
      return 'Meets';
    default:
      return 'Home';
  }
}
