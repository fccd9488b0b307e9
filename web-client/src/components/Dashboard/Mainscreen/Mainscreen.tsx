import { Suspense } from 'react';
import { useLocation, useParams } from 'react-router';
import { Skeleton } from './EmptyState';
import { mainViewFor, mainViews } from './main-views';

/** The main screen of the route's section; each section shows its skeleton while its code loads. */
export function Mainscreen() {
  const { pathname } = useLocation();
  const { category } = useParams();
  const name = mainViewFor(pathname, category);
  const View = mainViews[name];
  return (
    <Suspense fallback={name === 'Profile' ? null : <Skeleton />}>
      <View />
    </Suspense>
  );
}
