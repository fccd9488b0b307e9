import { MoreHorizontal } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { encodeStateIcon, STATE_ICON_COLORS, STATE_ICON_SHAPES, type BoardColumn } from 'src/js/types';
import { Icon, Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger, PlainButton } from 'src/tessel';
import { useTaskStateDelete } from 'src/hooks/tasks/use-task-state-delete';
import { useTaskStateUpdate } from 'src/hooks/tasks/use-task-state-update';
import { useBoard } from './board-context';

/** A state column's menu: rename, icon, delete; any column can be hidden. */
export function ColumnMenu({ column, onRename, onToggleHidden, hidden }: { column: BoardColumn; onRename: () => void; onToggleHidden: () => void; hidden: boolean }) {
  const { t } = useTranslation();
  const { group, projectId, sectionStates } = useBoard();
  const { updateState } = useTaskStateUpdate(projectId);
  const { handleDeleteState } = useTaskStateDelete();
  const isState = group === 'section';
  return (
    <Menu>
      <MenuTrigger asChild>
        <PlainButton type="button" className="qv-icon-button" aria-label={t('tasks.column.menu', { defaultValue: 'Column menu' })} data-testid="column-menu" onPointerDown={(e) => e.stopPropagation()}>
          <Icon icon={MoreHorizontal} size={14} />
        </PlainButton>
      </MenuTrigger>
      <MenuContent align="end">
        {isState ? <MenuItem onSelect={onRename}>{t('tasks.column.rename', { defaultValue: 'Edit Name' })}</MenuItem> : null}
        {isState
          ? STATE_ICON_SHAPES.map((shape, index) => (
              <MenuItem key={shape.shape} onSelect={() => void updateState(column.id, { icon: encodeStateIcon(index, null) })}>
                <span className="qv-state-dot" style={{ background: STATE_ICON_COLORS[shape.defaultColor]?.hex }} /> {t('tasks.column.icon', { defaultValue: 'Icon' })}: {shape.label}
              </MenuItem>
            ))
          : null}
        {isState ? <MenuSeparator /> : null}
        <MenuItem onSelect={onToggleHidden}>{hidden ? t('tasks.column.show', { defaultValue: 'Show Column' }) : t('tasks.column.hide', { defaultValue: 'Hide Column' })}</MenuItem>
        {isState ? (
          <MenuItem danger onSelect={() => handleDeleteState(column, sectionStates)}>
            {t('tasks.column.delete', { defaultValue: 'Delete' })}
          </MenuItem>
        ) : null}
      </MenuContent>
    </Menu>
  );
}
