import { useEffect, useMemo, type CSSProperties, type ReactNode } from 'react';
import { useLocation } from 'react-router';
import { useRailStore } from 'src/components/stores/rail-state';
import { useSpaceLive } from 'src/hooks/spaces/use-space-live';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useSubscriptions } from 'src/hooks/use-subscriptions';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { ModalRegistry } from '../Modal/ModalRegistry';
import { GalleryHost } from 'src/components/basics/gallery/GalleryHost';
import { Rail } from './Rail';
import { SidePanel } from './SidePanel';
import { sidebarThemeVariables } from './sidebar-themes';
import { SlideBar } from './SlideBar';
import { TopBar } from './TopBar';
import { useRailPreview } from './use-rail-preview';
import './layout.css';

function isDark(settings: readonly { name: string; active: boolean }[] | null | undefined): boolean {
  const setting = settings?.find((s) => s.name === 'darkmode');
  if (setting) return setting.active;
  try {
    return window.localStorage.getItem('darkmode') === 'true';
  } catch {
    return false;
  }
}

/** Route changes end a pending rail click, and the assistant selection unless it caused them. */
function useRouteReleases() {
  const { pathname, search } = useLocation();
  useEffect(() => {
    const rail = useRailStore.getState();
    if (rail.pending) rail.setPending(undefined);
    if (rail.askAi && rail.askAiRoute && rail.askAiRoute !== pathname + search) rail.setAskAi(false);
  }, [pathname, search]);
}

/** The signed-in frame: rail, secondary panel, top bar, main screen, drawer and the active modal. */
export function Layout({ children }: { children: ReactNode }) {
  useSubscriptions();
  useSpaceLive();
  useRouteReleases();
  const preview = useRailPreview();
  const { category } = useParams();
  const { user } = useCurrentUser();
  const style = useMemo(() => sidebarThemeVariables(user?.theme, isDark(user?.settings)) as CSSProperties, [user?.theme, user?.settings]);
  const panelShown = category !== 'profile';
  return (
    <div className="qv-layout" style={style} data-testid="dashboard-layout">
      <div className="qv-layout__zone" onMouseLeave={preview.leaveZone}>
        <Rail preview={preview} />
        {panelShown ? <SidePanel /> : null}
      </div>
      <div className="qv-layout__main">
        <TopBar />
        <div className="qv-layout__content">{children}</div>
      </div>
      <SlideBar />
      <ModalRegistry />
      <GalleryHost />
    </div>
  );
}
