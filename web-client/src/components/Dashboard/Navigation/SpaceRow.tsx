import { useSortable } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { ChevronRight, GripVertical } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Project } from 'src/js/types';
import { Icon, PlainButton } from 'src/tessel';
import { useSpaceFileDrop } from 'src/hooks/files/use-space-file-drop';
import { SpaceBadge } from './SpaceBadge';
import { SpaceChildren } from './SpaceChildren';
import { SpaceMenu } from './SpaceMenu';

export interface SpaceRowProps {
  space: Project;
  active: boolean;
  expandable: boolean;
  expanded: boolean;
  category?: string;
  onOpen: () => void;
  onToggle: () => void;
}

/** A space in the sidebar; the personal space has neither grip nor menu. */
export function SpaceRow({ space, active, expandable, expanded, category, onOpen, onToggle }: SpaceRowProps) {
  const { t } = useTranslation();
  const [menuOpen, setMenuOpen] = useState(false);
  const fileDrop = useSpaceFileDrop(space.id);
  const personal = Boolean(space.isPersonal);
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({
    id: space.id,
    disabled: personal,
  });
  const style = { transform: CSS.Transform.toString(transform), transition, opacity: isDragging ? 0.6 : undefined };
  return (
    <div ref={setNodeRef} style={style} className="qv-tree__item" data-testid="sidebar-space" data-space-id={space.id}>
      <div
        className={`qv-tree__row${active ? ' qv-tree__row--active' : ''}`}
        style={fileDrop.over ? { outline: '2px dashed currentColor', outlineOffset: -2 } : undefined}
        data-file-drop={fileDrop.over || undefined}
        {...fileDrop.props}
        onContextMenu={(event) => {
          if (personal) return;
          event.preventDefault();
          setMenuOpen(true);
        }}
      >
        {personal ? (
          <span className="qv-tree__grip qv-tree__grip--none" />
        ) : (
          <PlainButton
            type="button"
            ref={setActivatorNodeRef}
            className="qv-tree__grip"
            aria-label={t('workspace.dragSpace', { name: space.name ?? '' })}
            data-testid="space-grip"
            {...attributes}
            {...listeners}
          >
            <Icon icon={GripVertical} size={12} />
          </PlainButton>
        )}
        {expandable ? (
          <PlainButton
            type="button"
            className={`qv-tree__chevron${expanded ? ' qv-tree__chevron--open' : ''}`}
            aria-label={t('workspace.expand', { name: space.name ?? '' })}
            aria-expanded={expanded}
            onClick={onToggle}
          >
            <Icon icon={ChevronRight} size={12} />
          </PlainButton>
        ) : null}
        <PlainButton type="button" className="qv-tree__link" onClick={onOpen} aria-current={active ? 'page' : undefined}>
          <SpaceBadge space={space} size={20} />
          <span className="qv-tree__name" data-testid="space-name">
            {space.name}
          </span>
        </PlainButton>
        {personal ? null : <SpaceMenu space={space} open={menuOpen} onOpenChange={setMenuOpen} />}
      </div>
      {expandable && expanded && category ? <SpaceChildren spaceId={space.id} category={category} /> : null}
    </div>
  );
}
