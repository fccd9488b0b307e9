import { closestCenter, DndContext, KeyboardSensor, PointerSensor, useSensor, useSensors, type DragEndEvent } from '@dnd-kit/core';
import { restrictToVerticalAxis } from './restrict-vertical';
import { SortableContext, sortableKeyboardCoordinates, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { LayoutGrid, Plus } from 'lucide-react';
import { useApolloClient } from '@apollo/client';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import { useSpacePosition } from 'src/hooks/spaces/use-space-position';
import { GET_WALLS } from 'src/js/queries';
import { Button, Icon, PlainButton } from 'src/tessel';
import { SpaceRow } from './SpaceRow';

const EXPANDING = new Set(['tasks', 'docs', 'files']);

/** The space tree: "All Spaces", then the user's spaces in their order, draggable to reorder. */
export function NavigationMaster() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { project, category } = useParams();
  const { spaces, loading } = useSpaceData();
  const { moveSpace } = useSpacePosition();
  const setModal = useDashboardStore((s) => s.setModal);
  // What the user opened or closed by hand; the route's space is open unless closed.
  const [toggled, setToggled] = useState<ReadonlyMap<string, boolean>>(() => new Map());
  const canExpand = Boolean(category && EXPANDING.has(category));
  const isExpanded = (id: string) => toggled.get(id) ?? id === project;

  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over) return;
    const from = spaces.findIndex((s) => s.id === active.id);
    const to = spaces.findIndex((s) => s.id === over.id);
    if (from < 0 || to < 0 || from === to) return;
    void moveSpace(spaces, from, to);
  };
  const suffix = category && category !== 'profile' ? `/${category}` : '';
  const client = useApolloClient();

  // In the documents section a space opens on its most recently changed document.
  const openSpace = async (spaceId: string) => {
    if (category !== 'docs') {
      navigate(`/${spaceId}${suffix}`);
      return;
    }
    try {
      const { data } = await client.query<{ getWalls: { id: string; updatedAt?: string | null; folder?: { id: string } | null; deletedAt?: string | null }[] | null }>({
        query: GET_WALLS,
        variables: { project: spaceId },
        context: { silentError: true },
      });
      const latest = (data?.getWalls ?? [])
        .filter((d) => !d.deletedAt)
        .sort((a, b) => String(b.updatedAt ?? '').localeCompare(String(a.updatedAt ?? '')))[0];
      if (latest) {
        navigate(`/${spaceId}/docs${latest.folder?.id ? `/${latest.folder.id}` : ''}/d/${latest.id}`);
        return;
      }
    } catch {
      // without its documents the space's section opens as it is
    }
    navigate(`/${spaceId}/docs`);
  };

  if (!loading && spaces.length === 0) {
    return (
      <div className="qv-tree__empty-state" data-testid="no-spaces">
        <p className="qv-tree__empty-title">{t('workspace.noSpaces')}</p>
        <p className="qv-tree__empty">{t('workspace.noSpacesText')}</p>
        <Button size="small" onClick={() => setModal('project')}>
          <Icon icon={Plus} size={14} />
          {t('workspace.newSpaceMenu')}
        </Button>
      </div>
    );
  }

  return (
    <div className="qv-tree" data-testid="space-tree">
      <div className={`qv-tree__row${project ? '' : ' qv-tree__row--active'}`}>
        <PlainButton type="button" className="qv-tree__link" onClick={() => navigate(`/overview${suffix}`)}>
          <Icon icon={LayoutGrid} size={16} />
          <span className="qv-tree__name">{t('workspace.allSpaces')}</span>
        </PlainButton>
      </div>
      <DndContext sensors={sensors} collisionDetection={closestCenter} modifiers={[restrictToVerticalAxis]} onDragEnd={onDragEnd}>
        <SortableContext items={spaces.map((s) => s.id)} strategy={verticalListSortingStrategy}>
          {spaces.map((space) => (
            <SpaceRow
              key={space.id}
              space={space}
              active={space.id === project}
              category={category}
              expandable={canExpand}
              expanded={canExpand && isExpanded(space.id)}
              onOpen={() => void openSpace(space.id)}
              onToggle={() =>
                setToggled((previous) => new Map(previous).set(space.id, !isExpanded(space.id)))
              }
            />
          ))}
        </SortableContext>
      </DndContext>
    </div>
  );
}
