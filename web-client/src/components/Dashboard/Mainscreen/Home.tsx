import { LayoutGrid, Plus } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import { Button, Icon, PlainButton } from 'src/tessel';
import { MemberStack } from '../Navigation/Navigation';
import { SpaceBadge } from '../Navigation/SpaceBadge';
import { EmptyState } from './EmptyState';

/** The overview: every space at once, or the home of the route's space. */
export default function Home() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { project } = useParams();
  const { spaces, space, loading } = useSpaceData({ projectId: project });
  const setModal = useDashboardStore((s) => s.setModal);
  const shown = space ? [space] : spaces;
  return (
    <section className="qv-mainscreen" data-testid="main-home">
      <h1 className="qv-mainscreen__title">{space ? space.name : t('workspace.allSpacesHeader')}</h1>
      {!loading && shown.length === 0 ? (
        <EmptyState icon={LayoutGrid} title={t('workspace.noSpaces')} text={t('workspace.overviewText')}>
          <Button onClick={() => setModal('project')}>
            <Icon icon={Plus} size={14} />
            {t('workspace.newSpaceMenu')}
          </Button>
        </EmptyState>
      ) : (
        <div className="qv-home__grid">
          {shown.map((s) => (
            <PlainButton key={s.id} type="button" className="qv-home__card" onClick={() => navigate(`/${s.id}/tasks`)}>
              <SpaceBadge space={s} size={36} />
              <span className="qv-home__name">{s.name}</span>
              {s.isPersonal ? null : <MemberStack users={(s.users ?? []).filter((u) => u.isAuth !== false)} />}
            </PlainButton>
          ))}
        </div>
      )}
    </section>
  );
}
