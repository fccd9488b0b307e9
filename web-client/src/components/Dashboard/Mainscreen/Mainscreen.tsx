import { Suspense } from 'react';
import { useLocation, useParams } from 'react-router';
import { mainViewFor, mainViews } from './main-views';

export function Mainscreen() {
  const { pathname } = useLocation();
  const { category } = useParams();
  const View = mainViews[mainViewFor(pathname, category)];
  return (
    <Suspense fallback={null}>
      <View />
    </Suspense>
  );
}
