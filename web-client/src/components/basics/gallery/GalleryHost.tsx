import { lazy, Suspense } from 'react';
import { useDashboardStore } from 'src/components/stores/dashboard-state';

const Gallery = lazy(() => import('./Gallery').then((m) => ({ default: m.Gallery })));

/** Loads the gallery only once something asks for it. */
export function GalleryHost() {
  const open = useDashboardStore((s) => Boolean(s.gallery?.fileId || s.gallery?.customItems?.length));
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <Gallery />
    </Suspense>
  );
}
