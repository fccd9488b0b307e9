import { X } from 'lucide-react';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { PRIORITIES } from 'src/js/types';
import { Button, Icon, Input, PlainButton, Select, useDialog } from 'src/tessel';
import { useTagData } from 'src/hooks/tags/use-tag-data';
import { useTaskBoardStore } from 'src/hooks/tasks/task-board-state';
import { useTaskStates } from 'src/hooks/tasks/use-task-states';
import { useTasksBulkActions } from 'src/hooks/tasks/use-tasks-bulk-actions';
import { useBoard } from './board-context';
import { stateOptions } from './StateDot';

/** The choice that clears a list or a priority. */
const UNASSIGN = '-';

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
        <Select
          aria-label={t('tasks.bulk.stateLabel', { defaultValue: 'State' })}
          data-testid="bulk-state"
          value=""
          placeholder={t('tasks.bulk.stateLabel', { defaultValue: 'State' })}
          options={stateOptions(states)}
          onChange={(id) => {
            const s = states.find((x) => x.id === id);
            if (s) void actions.setState(s);
          }}
        />
      ) : null}
      {spaceTags.length ? (
        <Select
          aria-label={t('tasks.bulk.tagLabel', { defaultValue: 'Tags' })}
          data-testid="bulk-tag"
          value=""
          placeholder={t('tasks.bulk.tagLabel', { defaultValue: 'Tags' })}
          options={spaceTags.map((tag) => ({ value: tag.id, label: tag.name ?? '' }))}
          onChange={(id) => {
            const tag = spaceTags.find((x) => x.id === id);
            if (tag) void actions.addTag(tag);
          }}
        />
      ) : null}
      {actions.canChangeStateOrList ? (
        <Select
          aria-label={t('tasks.bulk.listLabel', { defaultValue: 'List' })}
          data-testid="bulk-list"
          value=""
          placeholder={t('tasks.bulk.listLabel', { defaultValue: 'List' })}
          options={[
            { value: UNASSIGN, label: t('tasks.menu.unassignList', { defaultValue: 'Unassign List' }) },
            ...lists.map((l) => ({ value: l.id, label: l.name ?? '' })),
          ]}
          onChange={(id) => void actions.setList(id === UNASSIGN ? null : id)}
        />
      ) : null}
      <Select
        aria-label={t('tasks.bulk.priorityLabel', { defaultValue: 'Priority' })}
        data-testid="bulk-priority"
        value=""
        placeholder={t('tasks.bulk.priorityLabel', { defaultValue: 'Priority' })}
        options={PRIORITIES.map((p) => ({ value: p.value === null ? UNASSIGN : String(p.value), label: p.name }))}
        onChange={(value) => void actions.setPriority(value === UNASSIGN ? null : Number(value))}
      />
      <Input type="date" aria-label={t('tasks.props.due', { defaultValue: 'Due Date' })} data-testid="bulk-due" onChange={(e) => void actions.setDueDate(toIso(e.target.value))} />
      <Button variant="danger" size="small" onClick={confirmDelete} data-testid="bulk-delete">
        {t('tasks.delete.confirm', { defaultValue: 'Delete' })}
      </Button>
      <PlainButton type="button" className="qv-icon-button" aria-label="Clear selection" onClick={clearSelection}>
        <Icon icon={X} size={14} />
      </PlainButton>
    </div>
  );
}
