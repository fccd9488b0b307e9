import { X } from 'lucide-react';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { PRIORITIES } from 'src/js/types';
import { Button, Icon, useDialog } from 'src/tessel';
import { useTagData } from 'src/hooks/tags/use-tag-data';
import { useTaskBoardStore } from 'src/hooks/tasks/task-board-state';
import { useTaskStates } from 'src/hooks/tasks/use-task-states';
import { useTasksBulkActions } from 'src/hooks/tasks/use-tasks-bulk-actions';
import { useBoard } from './board-context';

function toIso(date: string): string | null {
  if (!date) return null;
  const [y, m, d] = date.split('-').map(Number);
  return new Date(y, m - 1, d).toISOString();
}

/** Bulk edits of the selected rows. State and list are offered only while the selection shares one space. */
export function BulkBar() {
  const { t } = useTranslation();
  const dialog = useDialog();
  const selectedById = useTaskBoardStore((s) => s.selectedTaskById);
  const clearSelection = useTaskBoardStore((s) => s.clearSelection);
  const selected = useMemo(() => Object.values(selectedById), [selectedById]);
  const actions = useTasksBulkActions(selected, clearSelection);
  const { projectId } = useBoard();
  const spaceId = actions.spaceId ?? projectId;
  const { states } = useTaskStates(actions.spaceId);
  const { lists, spaceTags } = useTagData(spaceId);
  if (!selected.length) return null;

  const confirmDelete = () =>
    dialog.openDialog({
      title: t('tasks.bulk.deleteTitle', { defaultValue: 'Delete' }),
      body: t('tasks.delete.text', {
        defaultValue: 'Are you sure you want to delete this {{name}}? It will be moved to Recently Deleted and permanently deleted after 30 days.',
        name: t('tasks.delete.nameTasks', { defaultValue: 'tasks' }),
      }),
      primaryButton: { text: t('tasks.delete.confirm', { defaultValue: 'Delete' }), variant: 'danger', onClick: () => void actions.deleteAll() },
      secondaryButton: { text: t('tasks.delete.cancel', { defaultValue: 'Cancel' }) },
    });

  return (
    <div className="qv-bulk" data-testid="bulk-bar">
      <span data-testid="bulk-count">{selected.length}</span>
      {actions.canChangeStateOrList && states.length ? (
        <select aria-label="State" data-testid="bulk-state" value="" onChange={(e) => { const s = states.find((x) => x.id === e.target.value); if (s) void actions.setState(s); }}>
          <option value="">{t('tasks.bulk.stateLabel', { defaultValue: 'State' })}</option>
          {states.map((s) => <option key={s.id} value={s.id}>{s.value}</option>)}
        </select>
      ) : null}
      {spaceTags.length ? (
        <select aria-label="Tags" data-testid="bulk-tag" value="" onChange={(e) => { const tag = spaceTags.find((x) => x.id === e.target.value); if (tag) void actions.addTag(tag); }}>
          <option value="">{t('tasks.bulk.tagLabel', { defaultValue: 'Tags' })}</option>
          {spaceTags.map((tag) => <option key={tag.id} value={tag.id}>{tag.name}</option>)}
        </select>
      ) : null}
      {actions.canChangeStateOrList ? (
        <select aria-label="List" data-testid="bulk-list" value="" onChange={(e) => e.target.value && void actions.setList(e.target.value === '-' ? null : e.target.value)}>
          <option value="">{t('tasks.bulk.listLabel', { defaultValue: 'List' })}</option>
          <option value="-">{t('tasks.menu.unassignList', { defaultValue: 'Unassign List' })}</option>
          {lists.map((l) => <option key={l.id} value={l.id}>{l.name}</option>)}
        </select>
      ) : null}
      <select aria-label="Priority" data-testid="bulk-priority" value="" onChange={(e) => e.target.value && void actions.setPriority(e.target.value === '-' ? null : Number(e.target.value))}>
        <option value="">{t('tasks.bulk.priorityLabel', { defaultValue: 'Priority' })}</option>
        {PRIORITIES.map((p) => <option key={p.name} value={p.value ?? '-'}>{p.name}</option>)}
      </select>
      <input type="date" aria-label="Due date" data-testid="bulk-due" onChange={(e) => void actions.setDueDate(toIso(e.target.value))} />
      <Button variant="danger" size="small" onClick={confirmDelete} data-testid="bulk-delete">
        {t('tasks.delete.confirm', { defaultValue: 'Delete' })}
      </Button>
      <button type="button" className="qv-icon-button" aria-label="Clear selection" onClick={clearSelection}>
        <Icon icon={X} size={14} />
      </button>
    </div>
  );
}
